#pragma once

#include "ui/kit_widget.h"

#include <QUuid>

#include <functional>
#include <optional>

class Project;
class QLineEdit;
class QVBoxLayout;
class TimeKeeper;

// The clock panel that drops from the tray clock: what the clock records or
// recorded last with its note, a task to file for its project, Pause or
// Resume, the projects to start the clock on with one click, today's total,
// and Log, Bench and Quit.
class TimePanel : public KitWidget {
    Q_OBJECT
public:
    // What the panel asks of the app: the time log window, a bench window in
    // front, and quitting.
    struct Actions {
        std::function<void()> openLog;
        std::function<void()> showBench;
        std::function<void()> quit;
    };

    TimePanel(TimeKeeper& clock, Actions actions, QWidget* parent = nullptr);

    // The project list's height for n rows: eight rows at most, held between
    // 90 and the screen's visible height less 300 (none: no screen).
    static double listHeight(qsizetype rows, std::optional<double> screenHeight);
    // What a project's row reads: the running clock on the running project,
    // else the project's total today, in the one format the panel gives a
    // time (as the entry and TODAY do); empty when nothing is logged today.
    static QString projectFigure(TimeKeeper& clock, const Project& project);

    // Writes the note draft into the current entry and ends the note edit.
    void commitNote();
    // Files the task draft, trimmed, as a to-do task of the project.
    void fileTask(Project& project);
    void beginNoteEdit(const QString& note);

    QString noteDraft() const;
    bool isEditingNote() const { return m_isEditingNote; }
    std::optional<QString> filed() const { return m_filed; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void fillStatus(QVBoxLayout* column);
    void fillProjects(QVBoxLayout* column);
    void fillBottom(QVBoxLayout* column);
    void followCurrentEntry();

    TimeKeeper& m_clock;
    Actions m_actions;
    QVBoxLayout* m_column = nullptr;
    QLineEdit* m_note = nullptr;
    QLineEdit* m_task = nullptr;
    QString m_noteDraft;
    QString m_taskDraft;
    bool m_isEditingNote = false;
    bool m_noteFocused = false;
    std::optional<QString> m_filed;
    std::optional<QUuid> m_currentID;
};
