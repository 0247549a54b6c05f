#pragma once

#include "stack/service_snapshot.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <functional>

class ServiceCard;

// The services screen's cards in columns that fit the width, each 260 to 420
// wide with 14 between cards, rows as tall as their tallest card. A card is
// kept while its platform is watched and only moves when the order changes,
// so a card being dragged is never rebuilt under the drag.
class ServiceCardGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumColumn = 260;
    static constexpr int maximumColumn = 420;
    static constexpr int spacing = 14;

    using MakeCard = std::function<ServiceCard*(const ServiceSnapshot& snapshot, QWidget* parent)>;

    explicit ServiceCardGrid(MakeCard makeCard, QWidget* parent = nullptr);

    // Keeps one card per platform, in this order; `fill` brings each up to
    // date.
    void setPlatforms(const QList<ServiceSnapshot>& platforms,
                      const std::function<void(ServiceCard&, const ServiceSnapshot&)>& fill);
    QList<ServiceCard*> cards() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Columns {
        int count = 1;
        int width = minimumColumn;
    };
    // The room inside the padding.
    static Columns columnsFor(int width);
    // Whether placing moves the cards or only measures them.
    enum class Placing { measure, move };
    // Places every card for `width`; gives the height they take.
    int place(int width, Placing placing) const;

    MakeCard m_makeCard;
    QList<QUuid> m_order;
    QHash<QUuid, ServiceCard*> m_cards;
};
