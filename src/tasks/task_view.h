#pragma once

#include "ui/kit_widget.h"

#include <QDateTime>

class AppState;
class AttachmentChips;
class FlowRow;
class Project;
class ProjectTask;
class QLabel;
class QuietButton;

// A task read-only, as the task modal first shows it: the title (struck through
// once done), a row of chips for its column, priority, kind, due date, repeat,
// planned days and issue, the checkout line of its branch, the note with its
// links, and its attached files. It reads the stored task, not the form.
class TaskView : public KitWidget {
    Q_OBJECT
public:
    TaskView(AppState& state, ProjectTask& task, Project& project, QWidget* parent = nullptr);

    void refresh(const QDateTime& now);
    AttachmentChips* attachmentChips() const { return m_chips; }
    QString titleText() const;
    // The chip texts shown, left to right.
    QStringList chipTexts() const;
    QWidget* checkoutLine() const { return m_checkout; }
    QLabel* noteLabel() const { return m_note; }

    // The repeat chip: "↻ WEEKLY" and the like.
    static QString repeatChip(int days);

protected:
    bool event(QEvent* event) override;

private:
    void applyLook();

    AppState& m_state;
    ProjectTask& m_task;
    Project& m_project;
    QLabel* m_title = nullptr;
    QWidget* m_chipRow = nullptr;
    FlowRow* m_chipFlow = nullptr;
    QWidget* m_checkout = nullptr;
    QLabel* m_branch = nullptr;
    QLabel* m_note = nullptr;
    AttachmentChips* m_chips = nullptr;
    QDateTime m_now;
};
