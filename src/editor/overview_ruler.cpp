/*
 * Turns the marks' fractions into pixels of the widget's height on every paint and keeps none of
 * them. Marks are painted in the order they come, so a later one covers an earlier one where they
 * meet.
 */
#include "editor/overview_ruler.h"

#include "editor/diff_editor_style.h"
#include "editor/editor_marks.h"
#include "editor/unified_text_view.h"

#include <QPainter>

// Parts holds references, so the style, the marks and the text must outlive this widget.
OverviewRuler::OverviewRuler(QWidget* parent, Parts parts) : QWidget(parent), m_parts(parts)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OverviewRuler::paintEvent(QPaintEvent*)
{
    const DiffEditorStyle& style = m_parts.style;
    const double h = height();
    const double w = width();
    QPainter painter(this);
    for (const Mark& mark : m_parts.marks.rulerMarks(m_parts.text.visibleHeight())) {
        const double y = mark.from * h;
        switch (mark.kind) {
        case Mark::Kind::added:
            // At least 2 pixels high: one added line in 5000 on a ruler 600 high would be 0.12
            // pixels and hardly show.
            painter.fillRect(QRectF(5, y, w - 5, std::max(2.0, (mark.to - mark.from) * h)), style.addedSign);
            break;
        case Mark::Kind::removed:
            painter.fillRect(QRectF(5, y - 1, w - 5, 2), style.removedSign);
            break;
        case Mark::Kind::error:
            painter.fillRect(QRectF(0, y - 1.5, 5, 3), style.error);
            break;
        case Mark::Kind::warning:
            painter.fillRect(QRectF(0, y - 1.5, 5, 3), style.warning);
            break;
        case Mark::Kind::match:
            painter.fillRect(QRectF(2, y - 1, w - 2, 2), QColor::fromRgbF(0.95f, 0.82f, 0.25f, 0.95f));
            break;
        }
    }
}

#include "moc_overview_ruler.cpp"
