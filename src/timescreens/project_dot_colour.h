#pragma once

#include "ui/palette.h"

#include <QColor>

class Project;

// The dot before a project's name: its category's hue, or dim without a
// project or a category.
QColor projectDotColour(const Project* project, const Palette& palette);
