#pragma once

#include "ui/look.h"

#include <QPalette>

// The Qt palette that gives a window's standard widgets (text fields, menus,
// dialogs, tooltips) the same theme as the kit's own drawing.
QPalette standardPalette(const Look& look);
