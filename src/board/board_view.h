#pragma once

#include "screenkit/project_links_menu.h"
#include "model/project_rollup.h"
#include "ui/kit_widget.h"
#include "ui/look.h"

#include <QHash>
#include <QList>
#include <QTimer>

#include <functional>

class AppState;
class BoardColumn;
class BoardText;
class Category;
class DoneStrip;
class HealthMarks;
class ModelContext;
class Project;
class ProjectFiguresCache;

// The planning section's board: a column per unfinished stage with the cards
// of the chosen category (BenchPlace::boardCategoryID; all without one), the
// DONE strip, and a footer with the status line and the health marks. It reads
// the store's unfinished projects itself and follows the store, the category,
// the search and the look. Its cards' figures and leading tasks come from
// `figures`, which keeps them from one showing of the board to the next.
class BoardView : public KitWidget {
    Q_OBJECT
public:
    BoardView(AppState& state, ModelContext& context, ProjectFiguresCache& figures, QWidget* parent = nullptr);

    // How the cards' links menus open a new bench window.
    void setOpenWindow(const ProjectLinksMenu::OpenWindow& openWindow);
    // The package counts per repository key that the cards' next actions read.
    void setRollups(QHash<QString, ProjectRollup> rollups);
    // Where the health marks' key leads: the settings, on the account's page.
    void setOpenSettings(std::function<void()> openSettings);

    QList<BoardColumn*> columns() const { return m_columns; }
    DoneStrip* doneStrip() const { return m_done; }
    BoardText* statusLine() const { return m_status; }
    HealthMarks* healthMarks() const { return m_marks; }
    // Shows the store as it is now; changes are otherwise shown on the next
    // turn of the event loop, once per burst.
    void rebuild();

protected:
    bool event(QEvent* event) override;

private:
    const Category* chosenCategory() const;
    // The card of the project the create modal just made takes the keyboard.
    void handKeyboardToMade();

    AppState& m_state;
    ModelContext& m_context;
    QHash<QString, ProjectRollup> m_rollups;
    Look m_drawnLook;
    QList<BoardColumn*> m_columns;
    DoneStrip* m_done = nullptr;
    BoardText* m_status = nullptr;
    HealthMarks* m_marks = nullptr;
    QTimer m_rebuildTimer;
};
