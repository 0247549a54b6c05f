/*
 * Fills a row's background by its mark and hover state, and draws the hairline last so that no
 * fill covers it.
 */
#include "codeview/panel_row_ground.h"

#include "ui/kit_widget.h"

#include <QPainter>

void paintPanelRowGround(QPainter& painter, const KitWidget& row, RowMark mark)
{
    const Palette& palette = row.look().palette;
    if (mark == RowMark::marked) {
        painter.fillRect(row.rect(), palette.card);
    } else if (row.isHovering()) {
        QColor hover = palette.cardh;
        // Multiplying respects the palette's own alpha: 0.8 becomes 0.4.
        hover.setAlphaF(hover.alphaF() * 0.5);
        painter.fillRect(row.rect(), hover);
    }
    painter.fillRect(QRect(0, row.height() - 1, row.width(), 1), palette.rule);
}
