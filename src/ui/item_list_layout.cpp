/*
 * Owns the layout items and gives derived layouts their shared steps: collect the visible items,
 * read their size hints, then set the frames, matched by index.
 */
#include "ui/item_list_layout.h"

ItemListLayout::ItemListLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

ItemListLayout::~ItemListLayout()
{
    qDeleteAll(m_items);
}

void ItemListLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* ItemListLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* ItemListLayout::takeAt(int index)
{
    // The caller owns the item taken; null past the end lets a loop take items until none is left.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QList<QLayoutItem*> ItemListLayout::visibleItems() const
{
    QList<QLayoutItem*> visible;
    for (QLayoutItem* item : m_items) {
        // A hidden widget's item normally counts as empty, so it takes no room.
        if (!item->isEmpty())
            visible.append(item);
    }
    return visible;
}

QList<QSizeF> ItemListLayout::idealSizes(const QList<QLayoutItem*>& items)
{
    QList<QSizeF> sizes;
    for (const QLayoutItem* item : items)
        sizes.append(QSizeF(item->sizeHint()));
    return sizes;
}

void ItemListLayout::setFrames(const QList<QLayoutItem*>& items, const QList<QRectF>& frames)
{
    // There must be no more frames than items. Fractional edges round outwards: 0.5 to 10.2
    // becomes 0 to 11.
    for (qsizetype i = 0; i < frames.size(); ++i)
        items[i]->setGeometry(frames[i].toAlignedRect());
}
