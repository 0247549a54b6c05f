#pragma once

#include "model/category_hue.h"
#include "ui/theme.h"

#include <QColor>
#include <QSet>

// The id of the first hue, in table order, that no category uses yet; 0 when
// every hue is taken. New categories take it, so they spread over the table.
int firstFreeCategoryHue(const QSet<int>& usedIds);

// A hue's colour in a theme.
QColor hueColor(const CategoryHue& hue, Theme theme);
