#pragma once

#include <optional>

class QKeyEvent;
class QRectF;
class QWidget;

// The keyboard's walk through a panel's list of rows.
namespace ListWalk {

// One row up for Up, one down for Down; none for any other key.
std::optional<int> step(const QKeyEvent& event);
// Scrolls the scroll view whose content `list` is until `frame`, in the
// list's coordinates, shows.
void reveal(QWidget& list, const QRectF& frame);

} // namespace ListWalk
