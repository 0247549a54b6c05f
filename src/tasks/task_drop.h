#pragma once

#include "model/task_column.h"

#include <QDateTime>

class AppState;
class ModelContext;
class Project;
class ProjectTask;
class QMimeData;

// A drop of a dragged task on the task board. Whatever the payload, the
// window's drag ends first. The first text item is read as the board's or the
// week view's payload (the day part is ignored); a payload naming no live task
// of `project`, or a move that changes nothing, is not handled and saves
// nothing. Otherwise the task moves to `column`, at its end or just before
// `before`, and the bench is saved.
namespace TaskDrop {

QMimeData* payload(const ProjectTask& task);

bool onto(AppState& state, ModelContext& context, const Project& project, TaskColumn column, ProjectTask* before,
          const QMimeData& mime, const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace TaskDrop
