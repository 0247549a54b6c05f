/*
 * Picks a side of the item by comparing the panel's height with the free pixels below and above,
 * then clamps the corner into the room.
 */
#include "timescreens/tray_panel_placement.h"

#include <algorithm>

namespace TrayPanelPlacement {
namespace {

// The side of a tray icon on the usual desktop panels.
constexpr int trayIconSide = 24;

} // namespace

QPoint place(const QRect& item, const QSize& panel, const QRect& room)
{
    // QRect::right() is the last pixel inside, hence the + 1. The inner max keeps clamp's bounds
    // in order when the panel is wider than the room; its left edge then stays visible.
    const int x = std::clamp(item.left(), room.left(), std::max(room.left(), room.right() + 1 - panel.width()));
    const int roomBelow = room.bottom() - item.bottom();
    const int roomAbove = item.top() - room.top();
    int y = 0;
    if (panel.height() <= roomBelow)
        y = item.bottom() + 1;
    else if (panel.height() <= roomAbove)
        y = item.top() - panel.height();
    else
        y = roomBelow >= roomAbove ? item.bottom() + 1 : item.top() - panel.height();
    // With the room ending at 1039, an item at 1046 and a panel 400 high, y goes from 646 to 640.
    y = std::clamp(y, room.top(), std::max(room.top(), room.bottom() + 1 - panel.height()));
    return {x, y};
}

QRect itemAtPointer(const QPoint& pointer)
{
    return {pointer - QPoint(trayIconSide / 2, trayIconSide / 2), QSize(trayIconSide, trayIconSide)};
}

} // namespace TrayPanelPlacement
