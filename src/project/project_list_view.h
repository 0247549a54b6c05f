#pragma once

#include "model/project_rollup.h"
#include "ui/kit_widget.h"

#include <QHash>
#include <QTimer>

class AppState;
class FinishedFold;
class ModelContext;
class ProjectRow;
class QVBoxLayout;
class SortLabel;

// The planning section's table of projects: a heading row whose four sortable
// headings set the app-wide sort, the active projects in that order, and the
// finished ones folded under a toggle that starts closed. The bench search
// dims the rows it does not match and unfolds the finished ones; it never
// drops or reorders a row.
//
// It shows the store's live projects and follows every change of the store,
// the sort, the search and the look.
class ProjectListView : public KitWidget {
    Q_OBJECT
public:
    ProjectListView(AppState& state, ModelContext& context, QWidget* parent = nullptr);

    // The package counts per repository key that the next-action cells read.
    void setRollups(QHash<QString, ProjectRollup> rollups);

    QList<ProjectRow*> rows() const;
    QList<SortLabel*> headings() const { return m_headings; }
    // None while there is no finished project.
    FinishedFold* fold() const;
    bool showsFinished() const { return m_showsFinished; }

protected:
    bool event(QEvent* event) override;

private:
    void rebuild();

    AppState& m_state;
    ModelContext& m_context;
    QHash<QString, ProjectRollup> m_rollups;
    QList<SortLabel*> m_headings;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    bool m_showsFinished = false;
    // Changes that come in a burst are shown once, on the next turn of the event loop.
    QTimer m_rebuildTimer;
};
