#pragma once

#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>

// The bookkeeping every kit layout shares: an owned list of items, no margins,
// and the items' ideal sizes for the arithmetic of the derived layout.
class ItemListLayout : public QLayout {
public:
    explicit ItemListLayout(QWidget* parent = nullptr);
    ~ItemListLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }

protected:
    // The visible items and their ideal sizes, in order.
    QList<QLayoutItem*> visibleItems() const;
    static QList<QSizeF> idealSizes(const QList<QLayoutItem*>& items);
    static void setFrames(const QList<QLayoutItem*>& items, const QList<QRectF>& frames);

private:
    QList<QLayoutItem*> m_items;
};
