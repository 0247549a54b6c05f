#pragma once

#include <QList>

class AppState;
class DayColumn;
class ModelContext;
class QMenu;
class QWidget;
class WeekCard;

// The menu of a week card: open the task, mark it done or put it back, plan it
// on another day of the shown week, as a drag of the card onto that day's
// column does, or take it off its day, as a drag onto the pool does. Opened
// with the Menu key or Shift+F10 too, it plans a task without a drag.
namespace WeekCardMenu {

QMenu* make(AppState& state, ModelContext& context, WeekCard& card, const QList<DayColumn*>& days,
            QWidget* parent);

} // namespace WeekCardMenu
