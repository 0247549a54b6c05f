#pragma once

#include "gate/gate_side_section.h"
#include "model/cached_commit.h"
#include "platform/calendar.h"

#include <QList>

class QuietButton;
class QVBoxLayout;
class StyledLabel;

// COMMITS: the change's commits by short id and age, their messages held
// back until the reviewer asks for them.
class CommitsSection : public GateSideSection {
    Q_OBJECT
public:
    CommitsSection(GateViewState& state, GateSideActions& actions, QWidget* parent = nullptr);

    QuietButton* toggleButton() const { return m_toggle; }
    StyledLabel* hiddenNotice() const { return m_hidden; }
    // The texts of the rows, one list per commit in order.
    QList<QStringList> rowTexts() const;

protected:
    bool event(QEvent* event) override;
    void refresh() override;

private:
    enum class Message { hidden, shown };
    QWidget* commitRow(const CachedCommit& commit, Message message, const QDateTime& now);

    Calendar m_calendar = Calendar::current();
    QList<CachedCommit> m_commits;
    bool m_showsMessages = false;
    QVBoxLayout* m_rows;
    StyledLabel* m_hidden;
    QuietButton* m_toggle;
};
