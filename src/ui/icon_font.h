#pragma once

#include <QFont>
#include <QString>

// The icon font at `size` pixels for one glyph. The free icon set draws few
// glyphs in its regular weight, so one it lacks comes from the solid weight.
QFont iconFont(const QString& glyph, double size);
