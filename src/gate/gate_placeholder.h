#pragma once

#include "gate/gate_subject.h"
#include "ui/kit_widget.h"

#include <functional>
#include <optional>

class AccentButton;

// What the gate shows until a change is loaded, or when loading failed: the
// way back, the change's title over its number and branches or the failure
// in red, and below either that the diff is being read or that there is
// nothing to read yet, with a button to try again.
class GatePlaceholder : public KitWidget {
    Q_OBJECT
public:
    GatePlaceholder(const GateSubject& subject, std::optional<QString> failure, std::function<void()> back,
                    std::function<void()> tryAgain, QWidget* parent = nullptr);

    // "Reading the diff…" or "Nothing to read yet".
    QString headline() const { return m_headline; }
    // The failure, or the change's number and branches.
    QString subline() const { return m_subline; }
    AccentButton* tryAgainButton() const { return m_tryAgain; }

private:
    QString m_headline;
    QString m_subline;
    AccentButton* m_tryAgain = nullptr;
};
