#pragma once

#include "ui/kit_widget.h"

class AgentChanges;
class KitButton;

// The one-line strip at the foot of the window that tells what a coding agent
// just changed through the agent API: the agent, the newest change of its
// latest burst and how many more the burst holds, with Undo (of the whole
// burst, newest first) while any of it can be undone, and Dismiss. It takes no
// space while no change is shown.
class AgentChangeStrip : public KitWidget {
    Q_OBJECT
public:
    explicit AgentChangeStrip(AgentChanges& changes, QWidget* parent = nullptr);

    // The line as drawn: the agent's name and the newest summary.
    QString lineText() const { return m_line; }
    // "and 2 more"; empty for a burst of one.
    QString moreText() const { return m_more; }
    // Shown while the burst can be undone.
    KitButton* undoButton() const { return m_undo; }
    KitButton* dismissButton() const { return m_dismiss; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void place();

    AgentChanges& m_changes;
    QString m_name;
    QString m_line;
    QString m_more;
    KitButton* m_undo = nullptr;
    KitButton* m_dismiss = nullptr;
};
