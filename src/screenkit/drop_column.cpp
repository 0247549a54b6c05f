/*
 * Paints a board column and its backdrop in one colour, chosen from the column's highlight at
 * paint time, and reports text drags to the subclass.
 */
#include "screenkit/drop_column.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

namespace {

void paintColumnGround(QWidget& widget, const DropColumn& column, const Look& look)
{
    QPainter(&widget).fillRect(widget.rect(), column.isHighlighted() ? look.palette.cardh : look.palette.panel);
}

class ColumnBackdrop : public KitWidget {
public:
    explicit ColumnBackdrop(const DropColumn& column) : m_column(column) {}

protected:
    void paintEvent(QPaintEvent*) override { paintColumnGround(*this, m_column, look()); }

private:
    // Refers to the column itself, so the column must exist whenever the backdrop paints.
    const DropColumn& m_column;
};

} // namespace

QWidget* DropColumn::makeBackdrop()
{
    // Made without a parent, so the caller must give it one or delete it.
    return new ColumnBackdrop(*this);
}

void DropColumn::paintEvent(QPaintEvent*)
{
    paintColumnGround(*this, *this, look());
}

void DropColumn::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasText())
        return;
    markOver();
    event->acceptProposedAction();
}

void DropColumn::dragLeaveEvent(QDragLeaveEvent*)
{
    clearOver();
}
