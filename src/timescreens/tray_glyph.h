#pragma once

#include "ui/theme.h"

#include <QIcon>
#include <QStringView>

// The tray's stopwatch, drawn to read on the desktop's panel. The panel is
// light or dark as the desktop's colour scheme is, except GNOME Shell's top
// bar, which is dark in either.
namespace TrayGlyph {

enum class Panel { light, dark };

// The panel of `desktop` (the session's XDG_CURRENT_DESKTOP, a
// colon-separated list) under its colour scheme.
Panel panel(Theme desktopTheme, QStringView desktop);
QIcon icon(Panel panel);

} // namespace TrayGlyph
