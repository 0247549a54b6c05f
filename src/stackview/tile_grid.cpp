/*
 * Lays child widgets out in equal columns without a QLayout: the width fixes the column count and
 * width, those fix the row heights, and place() turns them into geometry. The size hints and the
 * placing share one cached measurement, which holds for a single width and is dropped when a tile
 * is added or a layout request arrives.
 */
#include "stackview/tile_grid.h"

#include <QEvent>

#include <algorithm>

TileGrid::TileGrid(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void TileGrid::addTile(QWidget* tile)
{
    tile->setParent(this);
    m_tiles.append(tile);
    m_measuredWidth = -1;
    tile->show();
    updateGeometry();
}

int TileGrid::columnsFor(int width)
{
    // n columns need n * 260 + (n - 1) * 14, so one spacing is added on both sides of the
    // division: 800 gives 814 / 274 = 2 columns, and 808 is the first width with 3.
    return std::max(1, (width + spacing) / (minimumColumn + spacing));
}

int TileGrid::columnWidth(int width) const
{
    const int columns = columnsFor(width);
    // At 800 each of two columns gets (800 - 14) / 2 = 393; at 500 the single column stops at 420.
    return std::min(maximumColumn, (width - (columns - 1) * spacing) / columns);
}

QList<int> TileGrid::rowHeights(int width) const
{
    if (width == m_measuredWidth)
        return m_measuredRows;
    const int columns = columnsFor(width);
    const int column = columnWidth(width);
    QList<int> rows;
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const QWidget* tile = m_tiles.at(i);
        const int height = tile->hasHeightForWidth() ? tile->heightForWidth(column) : tile->sizeHint().height();
        // setGeometry() does not shrink a tile below its minimum height, so a row that ignored it
        // would overlap the next.
        const int tall = std::max(height, tile->minimumHeight());
        if (i % columns == 0)
            rows.append(tall);
        else
            rows.last() = std::max(rows.last(), tall);
    }
    m_measuredWidth = width;
    m_measuredRows = rows;
    return rows;
}

int TileGrid::heightForWidth(int width) const
{
    const QList<int> rows = rowHeights(width);
    int height = 0;
    for (const int row : rows)
        height += row;
    // The max keeps an empty grid at 0 rather than -14.
    return height + std::max<qsizetype>(0, rows.size() - 1) * spacing;
}

QSize TileGrid::sizeHint() const
{
    const int width = std::max(this->width(), minimumColumn);
    return {width, heightForWidth(width)};
}

bool TileGrid::event(QEvent* event)
{
    // A tile's text grew or shrank, as with a new text scale: the rows are
    // measured again.
    if (event->type() == QEvent::LayoutRequest) {
        m_measuredWidth = -1;
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void TileGrid::resizeEvent(QResizeEvent*)
{
    place();
}

void TileGrid::place()
{
    const int columns = columnsFor(width());
    const int column = columnWidth(width());
    const QList<int> rows = rowHeights(width());
    int top = 0;
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const qsizetype row = i / columns;
        if (i % columns == 0 && row > 0)
            top += rows.at(row - 1) + spacing;
        m_tiles.at(i)->setGeometry(int(i % columns) * (column + spacing), top, column, rows.at(row));
    }
}

#include "moc_tile_grid.cpp"
