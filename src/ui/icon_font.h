#pragma once

#include <QFont>
#include <QStringView>

// The icon face for a glyph at a size in pixels that the text scale leaves
// alone: the regular weight, or the solid one for a glyph the free icon set
// draws in no other weight.
QFont iconFontFor(QStringView glyph, double size);
