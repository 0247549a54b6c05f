#pragma once

#include <QDateTime>
#include <QList>

class AppState;
class Calendar;
class ModelContext;
class ProjectTask;
class QMimeData;

// Drops of dragged tasks on the week plan. Whatever the payload, the window's
// drag ends first. The first text item is read as a week drag payload; one that
// names no live task, or a drop that would change nothing, is refused and
// saves nothing. A taken drop saves the bench and counts as taken even when
// the save fails (the store health records that).
namespace WeekDrop {

// Whether Ctrl was held at the drop, which copies a card onto a further day.
enum class Keys { plain, copy };

// A drop on the column of `day` (`before` none) or on its card of `before`;
// `dayTasks` are the day's tasks in day order. Ctrl keeps every other plan of
// the task; a card from the pool leaves no other plan; a card from another day
// leaves that day.
bool ontoDay(AppState& state, ModelContext& context, const QDateTime& day, ProjectTask* before,
             const QList<ProjectTask*>& dayTasks, const QMimeData& mime, Keys keys, const Calendar& calendar,
             const QDateTime& now = QDateTime::currentDateTimeUtc());

// A drop on the pool: a card from a day loses only that day's plan, a card
// from the pool every plan it has.
bool ontoPool(AppState& state, ModelContext& context, const QMimeData& mime, const Calendar& calendar,
              const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace WeekDrop
