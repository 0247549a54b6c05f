#include "ui/text_box_lines.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <cmath>

namespace TextBoxLines {

int count(const QPlainTextEdit& box)
{
    int lines = 0;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    return std::max(1, lines);
}

void setLines(QPlainTextEdit& box, int lines)
{
    box.setFixedHeight(int(std::ceil(lines * QFontMetricsF(box.font()).lineSpacing())) + 2);
}

void style(QPlainTextEdit& box, const QFont& font, const Palette& palette)
{
    box.setFont(font);
    QPalette colours = box.palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, palette.ink);
    colours.setColor(QPalette::PlaceholderText, palette.dim);
    box.setPalette(colours);
    box.viewport()->setAutoFillBackground(false);
}

} // namespace TextBoxLines
