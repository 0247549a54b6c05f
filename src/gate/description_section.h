#pragma once

#include "gate/gate_side_section.h"
#include "screenkit/address_opener.h"

class QLabel;
class QuietButton;
class StyledLabel;

// The change's description, held back until every file is read or the
// reviewer asks for it. Its links open through the bench's opener: web pages
// at once, the app's own and mail links only once the user says so.
class DescriptionSection : public GateSideSection {
    Q_OBJECT
public:
    DescriptionSection(GateViewState& state, GateSideActions& actions, AddressOpener opener, QWidget* parent = nullptr);

    QLabel* body() const { return m_body; }
    StyledLabel* placeholder() const { return m_placeholder; }
    QuietButton* showButton() const { return m_show; }

protected:
    bool event(QEvent* event) override;
    void refresh() override;

private:
    void follow(const QString& link) const;
    bool readingComplete() const;

    AddressOpener m_opener;
    QString m_text;
    QLabel* m_body;
    StyledLabel* m_placeholder;
    QuietButton* m_show;
};
