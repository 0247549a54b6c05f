#pragma once

#include "ui/theme.h"

#include <QColor>
#include <QIcon>
#include <QStringView>

// The tray's stopwatch, drawn in a colour that reads on the desktop's panel.
// The panel is light or dark as the desktop's colour scheme is, except GNOME
// Shell's top bar, which is dark in either.
namespace TrayGlyph {

// The glyph's colour on the panel of `desktop` (the session's
// XDG_CURRENT_DESKTOP, a colon-separated list) under its colour scheme.
QColor colour(Theme desktopTheme, QStringView desktop);
QIcon icon(const QColor& colour);

} // namespace TrayGlyph
