#pragma once

#include <QWidget>

class ChangeStepButton;

// A file header's two buttons that step to the previous and the next change,
// 4 pixels apart; both are off, and drawn faint, while there is no change.
class ChangeStepper : public QWidget {
    Q_OBJECT

public:
    explicit ChangeStepper(QWidget* parent = nullptr);

    void setHasChanges(bool hasChanges);

    ChangeStepButton& previous() const { return *m_previous; }
    ChangeStepButton& next() const { return *m_next; }

Q_SIGNALS:
    // -1 for the previous change, +1 for the next.
    void stepped(int step);

private:
    ChangeStepButton* m_previous;
    ChangeStepButton* m_next;
};
