#pragma once

#include <functional>

class AppState;
class ModelContext;
class Project;
class QWidget;
class TimeKeeper;

// Makes a project's task board under a parent: what the window that composes
// the screens puts below a project page's header.
std::function<QWidget*(Project& project, QWidget* parent)> taskBoardMaker(AppState& state, ModelContext& context,
                                                                          TimeKeeper& clock);
