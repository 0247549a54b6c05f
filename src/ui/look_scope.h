#pragma once

#include "ui/look.h"

#include <QEvent>

class QWidget;

// The look a window hands down to every widget inside it, as a declarative
// environment would: set once on a window (or any container) and read by the
// widgets below it, the nearest setting winning.
namespace LookScope {

// The look of the nearest widget, from `widget` up through its parents, that
// has one set; the default look when none has.
Look of(const QWidget* widget);

// Sets the look of `root` and everything inside it. When it differs from the
// look `root` had, every widget in the tree receives an event of
// changeEventType(), so it can measure and paint again.
void set(QWidget* root, const Look& look);

// Tells `root` and everything inside it to measure and paint again, as after a
// change of look; for a tree that was moved under another window or container.
void refresh(QWidget* root);

QEvent::Type changeEventType();

} // namespace LookScope
