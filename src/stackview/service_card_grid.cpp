/*
 * Lays the service cards out in equal columns and keeps each card alive across updates.
 * setPlatforms matches cards to platforms by id, makes the missing ones, drops the rest and then
 * places them all. place() does the arithmetic for both measuring and moving, so the height given
 * to a parent layout agrees with where the cards end up. It runs again on a resize and whenever a
 * card asks for a new layout.
 */
#include "stackview/service_card_grid.h"

#include "stackview/service_card.h"
#include "ui/look_scope.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace {

constexpr int sidePadding = 30;
constexpr int endPadding = 16;

} // namespace

ServiceCardGrid::ServiceCardGrid(MakeCard makeCard, QWidget* parent) : QWidget(parent), m_makeCard(std::move(makeCard))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets a parent layout ask heightForWidth, as the height depends on how many columns fit.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ServiceCardGrid::setPlatforms(const QList<ServiceSnapshot>& platforms,
                                   const std::function<void(ServiceCard&, const ServiceSnapshot&)>& fill)
{
    QList<QUuid> order;
    QHash<QUuid, ServiceCard*> cards;
    for (const ServiceSnapshot& platform : platforms) {
        // Taken out of the old map, so what remains there after the loop are the cards whose
        // platform is gone.
        ServiceCard* card = m_cards.take(platform.id);
        if (!card) {
            card = m_makeCard(platform, this);
            // A child made after its parent is visible stays hidden until shown.
            card->show();
        }
        fill(*card, platform);
        order.append(platform.id);
        cards.insert(platform.id, card);
    }
    for (ServiceCard* gone : std::as_const(m_cards))
        gone->deleteLater();
    m_cards = std::move(cards);
    m_order = std::move(order);
    // Tab follows the cards in the order they show.
    QWidget* previous = nullptr;
    for (const QUuid& id : std::as_const(m_order)) {
        if (previous)
            setTabOrder(previous, m_cards.value(id));
        previous = m_cards.value(id);
    }
    updateGeometry();
    // Placed directly, since a new order may leave the size unchanged and then no resize event
    // comes.
    place(width(), Placing::move);
}

QList<ServiceCard*> ServiceCardGrid::cards() const
{
    QList<ServiceCard*> shown;
    for (const QUuid& id : m_order)
        shown.append(m_cards.value(id));
    return shown;
}

ServiceCardGrid::Columns ServiceCardGrid::columnsFor(int width)
{
    // Never less than one column, so a very narrow grid lets its card run past the edge instead of
    // shrinking it.
    const int room = std::max(minimumColumn, width - 2 * sidePadding);
    // One spacing is added to the room because n columns have n - 1 gaps. A width of 900 leaves
    // 840: 854 / 274 gives 3 columns, each (840 - 28) / 3 = 270 wide.
    const int count = std::max(1, (room + spacing) / (minimumColumn + spacing));
    const int each = std::min(maximumColumn, (room - (count - 1) * spacing) / count);
    return {count, each};
}

int ServiceCardGrid::place(int width, Placing placing) const
{
    const Columns columns = columnsFor(width);
    int top = endPadding;
    for (qsizetype start = 0; start < m_order.size(); start += columns.count) {
        int rowHeight = 0;
        const qsizetype end = std::min<qsizetype>(start + columns.count, m_order.size());
        // The whole row is measured before any card in it moves, as all of them take the tallest
        // height.
        for (qsizetype index = start; index < end; ++index)
            rowHeight = std::max(rowHeight, m_cards.value(m_order[index])->heightForWidth(columns.width));
        for (qsizetype index = start; placing == Placing::move && index < end; ++index) {
            const int left = sidePadding + int(index - start) * (columns.width + spacing);
            m_cards.value(m_order[index])->setGeometry(left, top, columns.width, rowHeight);
        }
        top += rowHeight + spacing;
    }
    // The loop leaves a spacing after the last row, which is swapped for the end padding. Two rows
    // of 150 end at 344 and give 346.
    return m_order.isEmpty() ? 2 * endPadding : top - spacing + endPadding;
}

int ServiceCardGrid::heightForWidth(int width) const
{
    return place(width, Placing::measure);
}

QSize ServiceCardGrid::sizeHint() const
{
    // Exactly wide enough for two columns at their minimum: 60 + 520 + 14 = 594.
    const int width = 2 * sidePadding + 2 * minimumColumn + spacing;
    return {width, heightForWidth(width)};
}

bool ServiceCardGrid::event(QEvent* event)
{
    // A card whose height changed, with new words or a new text scale, asks
    // for a new layout; the cards are placed once all of them have measured.
    if (event->type() == LookScope::changeEventType())
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    if (event->type() == QEvent::LayoutRequest) {
        // Passes a changed height on to the parent; the cards are placed at once for the present
        // width.
        updateGeometry();
        place(width(), Placing::move);
    }
    return QWidget::event(event);
}

void ServiceCardGrid::resizeEvent(QResizeEvent*)
{
    place(width(), Placing::move);
}

#include "moc_service_card_grid.cpp"
