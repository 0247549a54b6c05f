#pragma once

#include <QWidget>

// Tiles in as many columns as fit, each column 260 to 420 wide with 14
// between columns and rows, the tiles of a row as tall as the tallest. Tiles
// come in batches, so a long group grows as it is scrolled to.
class TileGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumColumn = 260;
    static constexpr int maximumColumn = 420;
    static constexpr int spacing = 14;

    explicit TileGrid(QWidget* parent = nullptr);

    void addTile(QWidget* tile);
    const QList<QWidget*>& tiles() const { return m_tiles; }
    static int columnsFor(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {minimumColumn, 0}; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    // The tops of each row and the height of the whole at a width.
    QList<int> rowHeights(int width) const;
    int columnWidth(int width) const;

    QList<QWidget*> m_tiles;
    // The rows last measured and the width they were measured at: the layout
    // asks for the same width many times a pass, and each measure lays out
    // every tile's text.
    mutable int m_measuredWidth = -1;
    mutable QList<int> m_measuredRows;
};
