#pragma once

#include <QList>

class QWidget;

// Tab and Shift+Tab kept inside an overlay: what lies under its backdrop is out
// of reach while it shows.
namespace TabCycle {

// Whether Tab may stop at `widget` now.
bool takesTab(const QWidget* widget);
// The descendants of `root` Tab may stop at, in focus-chain order.
QList<QWidget*> stopsWithin(const QWidget& root);
// Tab goes to the next stop, Shift+Tab to the previous one.
enum class Step { previous, next };

// Moves the keyboard to the next (or previous) of `stops` after the widget
// that has it, wrapping round; to the first (or last) when none of them has it.
void move(const QList<QWidget*>& stops, Step step);

} // namespace TabCycle
