#include "ui/wrapped_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

QStringList WrappedText::lines(const QString& text, const QFont& font, int width, int maxLines)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    if (maxLines > 0 && lines.size() > maxLines) {
        // The last line shown carries the rest, cut with an ellipsis.
        QString rest = QStringList(lines.mid(maxLines - 1)).join(QString());
        lines = lines.mid(0, maxLines - 1);
        lines.append(QFontMetricsF(font).elidedText(rest.simplified(), Qt::ElideRight, width));
    }
    return lines;
}

int WrappedText::lineHeight(const GSFontModifier& style)
{
    return int(std::ceil(QFontMetricsF(style.font()).height() + style.lineSpacing()));
}

void WrappedText::paint(QPainter& painter, const QRectF& area, const QStringList& lines, int lineHeight,
                        Qt::Alignment horizontal)
{
    double y = area.top();
    for (const QString& line : lines) {
        painter.drawText(QRectF(area.left(), y, area.width(), lineHeight), int(horizontal | Qt::AlignVCenter),
                         line.trimmed());
        y += lineHeight;
    }
}
