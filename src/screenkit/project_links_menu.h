#pragma once

#include "app/bench_window.h"

#include <QString>

#include <functional>

class AppState;
class ModelContext;
class Project;
class QMenu;
class QPoint;
class QWidget;

// A project's context menu: where it can be opened (its page, its repository in
// the code section, its pull or merge requests, a new window on it or on its
// code) and, behind a confirmation, the deletion of the tasks agents added that
// nobody has looked at yet. Items and counts are read from the model each time
// the menu is made.
namespace ProjectLinksMenu {

// Asks the app for a new bench window seeded with this.
using OpenWindow = std::function<void(const BenchWindow::Seed&)>;

// The menu for `project`, owned by `parent`.
QMenu* make(AppState& state, ModelContext& context, Project& project, const OpenWindow& openWindow, QWidget* parent);
// The menu shown at `global` for a right click on a view of `project`; it goes
// when it closes.
void popup(AppState& state, ModelContext& context, Project& project, const OpenWindow& openWindow, QWidget* parent,
           const QPoint& global);

// The confirmation's title for `count` tasks.
QString discardTitle(qsizetype count);

// Deletes the project's agent-added tasks still unseen, read afresh, then stamps
// and saves whether or not there were any. Nothing can be undone.
void discardAgentTasks(ModelContext& context, Project& project);

} // namespace ProjectLinksMenu
