#include "board/note_box.h"

#include <QPainter>

void NoteBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(look().palette.rule);
    painter.setBrush(look().palette.card);
    painter.drawRoundedRect(box, 8, 8);
}

#include "moc_note_box.cpp"
