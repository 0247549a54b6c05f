/*
 * Turns the wrapped height of a text into a field height by counting lines, clamping the count and
 * adding line spacing.
 */
#include "project/growing_text_height.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {
// Room the text field keeps around its text.
constexpr int fieldChrome = 10;
} // namespace

int growingTextHeight(const QString& text, const GSFontModifier& style, int width, int leastLines, int mostLines)
{
    const QFontMetricsF metrics(style.font());
    const double line = metrics.height() + style.lineSpacing();
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::max(1, width - 12), 1e6), Qt::TextWordWrap,
                                               text.isEmpty() ? QStringLiteral(" ") : text);
    // With a font height of 15, spacing 3 and limits 1 to 6, bounds 45 high make three lines: 3 ×
    // 18 + 10 = 64.
    const int lines = std::clamp(int(std::ceil(bounds.height() / metrics.height())), leastLines, mostLines);
    return int(std::ceil(lines * line)) + fieldChrome;
}
