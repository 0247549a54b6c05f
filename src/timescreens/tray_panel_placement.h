#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a panel that opens from a tray item goes: beside the item, never over
// it, within the screen's free area. Below the item when the panel fits there
// (a tray along the top), else above it (a tray along the bottom), else on
// the side with more room, pushed into the screen. Worked out again whenever
// the panel changes size, so a panel that grows stays on screen.
namespace TrayPanelPlacement {

// The panel's top-left corner for a panel of `panel` opened from the tray item
// at `item`, on a screen whose free area is `room`.
QPoint place(const QRect& item, const QSize& panel, const QRect& room);

// Where the tray item lies when the tray does not say: a tray icon's square
// around the pointer that clicked it.
QRect itemAtPointer(const QPoint& pointer);

} // namespace TrayPanelPlacement
