#pragma once

#include "model/project_rollup.h"
#include "screenkit/project_links_menu.h"
#include "ui/kit_widget.h"
#include "ui/look.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QTimer>

class AppState;
class FinishedFold;
class ModelContext;
class Project;
class ProjectFiguresCache;
class ProjectRow;
class QuietScroll;
class QVBoxLayout;
class SortLabel;

// The planning section's table of projects: a heading row whose four sortable
// headings set the app-wide sort, the active projects in that order, and the
// finished ones folded under a toggle that starts closed. The bench search
// dims the rows it does not match and unfolds the finished ones; it never
// drops or reorders a row.
//
// It shows the store's live projects and follows every change of the store,
// the sort, the search and the look. Rows are made as they are needed: as
// many as fill the view, and a batch more whenever it scrolls within a screen
// of the end, so a bench of many projects opens with only the rows on screen
// made and only their figures read.
class ProjectListView : public KitWidget {
    Q_OBJECT
public:
    // Rows made at a time as the view scrolls towards the end.
    static constexpr qsizetype rowBatch = 20;

    // `figures` keeps what was read for the list or the board shown before.
    ProjectListView(AppState& state, ModelContext& context, ProjectFiguresCache& figures, QWidget* parent = nullptr);

    // The package counts per repository key that the next-action cells read.
    void setRollups(QHash<QString, ProjectRollup> rollups);
    // How a row's menu opens a new window; without it the menu offers none.
    void setOpenWindow(ProjectLinksMenu::OpenWindow openWindow) { m_openWindow = std::move(openWindow); }

    // The rows made so far, in their order.
    QList<ProjectRow*> rows() const;
    QList<SortLabel*> headings() const { return m_headings; }
    // None while there is no finished project.
    FinishedFold* fold() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    // Makes the next `count` entries of the list.
    void makeEntries(qsizetype count);
    // Makes entries until they fill the view's height, or the end.
    void fill();
    // Moves the keyboard from `row` to the next row or fold `step` away.
    void stepFrom(QWidget& row, int step);

    AppState& m_state;
    ModelContext& m_context;
    ProjectFiguresCache& m_figures;
    QHash<QString, ProjectRollup> m_rollups;
    Look m_drawnLook;
    ProjectLinksMenu::OpenWindow m_openWindow;
    QList<SortLabel*> m_headings;
    QuietScroll* m_scroll = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    bool m_showsFinished = false;
    // What the list holds, in order: the active projects, then, with finished
    // projects, none for the fold and the finished projects it shows.
    QList<Project*> m_entries;
    qsizetype m_finishedCount = 0;
    qsizetype m_made = 0;
    int m_madeHeight = 0;
    // The time of the rebuild, at which every row tells its age.
    QDateTime m_now;
    // Changes that come in a burst are shown once, on the next turn of the event loop.
    QTimer m_rebuildTimer;
};
