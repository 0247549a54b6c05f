#include "ui/item_list_layout.h"

ItemListLayout::ItemListLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

ItemListLayout::~ItemListLayout()
{
    qDeleteAll(items_);
}

void ItemListLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* ItemListLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* ItemListLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QList<QLayoutItem*> ItemListLayout::visibleItems() const
{
    QList<QLayoutItem*> visible;
    for (QLayoutItem* item : items_) {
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
    for (qsizetype i = 0; i < frames.size(); ++i)
        items[i]->setGeometry(frames[i].toAlignedRect());
}
