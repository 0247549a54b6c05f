#include "ui/growing_text_box.h"

#include "ui/text_box_lines.h"

#include <QFontMetricsF>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

GrowingTextBox::GrowingTextBox(int mostLines, QWidget* parent) : QPlainTextEdit(parent), m_mostLines(mostLines)
{
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(0);
    // The document's own signal, so text set under a signal blocker fits too.
    connect(document(), &QTextDocument::contentsChanged, this, &GrowingTextBox::fitLines);
}

void GrowingTextBox::restyle(const QFont& font, const Palette& palette)
{
    TextBoxLines::style(*this, font, palette);
    fitLines();
}

void GrowingTextBox::fitLines()
{
    int lines = TextBoxLines::count(*this);
    // An empty box shows its whole placeholder.
    if (document()->isEmpty() && !placeholderText().isEmpty()) {
        const QFontMetricsF metrics(font());
        const QRectF room(0, 0, std::max(1, viewport()->width()), 1e6);
        lines = int(std::ceil(metrics.boundingRect(room, Qt::TextWordWrap, placeholderText()).height() /
                              metrics.lineSpacing()));
    }
    TextBoxLines::setLines(*this, std::clamp(lines, 1, m_mostLines));
}

void GrowingTextBox::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width wraps the text anew.
    fitLines();
}

#include "moc_growing_text_box.cpp"
