/*
 * Builds a popup whose items act only when triggered. The planning items wrap the card's drag
 * payload in fresh mime data and hand it to the drop functions, so menu and drag share one set of
 * rules for which plan is given up and when the bench is saved. The payload is taken once, while
 * the menu is built.
 */
#include "tasks/week_card_menu.h"

#include "app/app_state.h"
#include "platform/calendar.h"
#include "tasks/column_head.h"
#include "tasks/day_column.h"
#include "tasks/week_card.h"
#include "tasks/week_drag.h"
#include "tasks/week_drop.h"

#include <QMenu>
#include <QMimeData>

namespace WeekCardMenu {

QMenu* make(AppState& state, ModelContext& context, WeekCard& card, const QList<DayColumn*>& days, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QUuid id = card.taskID();
    menu->addAction(QStringLiteral("Open Task"), menu, [&state, id] { state.modals().setTaskModalID(id); });
    // The card is the receiver, so Qt drops this connection if the card is destroyed while the
    // menu is still open.
    menu->addAction(card.isDone() ? QStringLiteral("Put It Back") : QStringLiteral("Mark Done"), &card,
                    &WeekCard::toggleDone);
    menu->addSeparator();

    // What a drag of the card carries, so each item does what its drop does.
    const std::optional<QDateTime> from = card.showingDay();
    const QString payload = WeekDrag::payload(card.task(), from);
    // The lambda keeps the text, not the mime object, so each trigger makes its own QMimeData,
    // freed when the drop call ends.
    const auto carried = [payload] {
        auto mime = std::make_unique<QMimeData>();
        mime->setText(payload);
        return mime;
    };
    QMenu* planOn = menu->addMenu(QStringLiteral("Plan On"));
    const Calendar calendar = Calendar::current();
    for (DayColumn* column : days) {
        // The day the card already shows is not offered; a card from the pool has no such day and
        // gets every column.
        if (from && calendar.isSameDay(*from, column->day()))
            continue;
        planOn->addAction(ColumnHead::capitalized(column->head()->titleText()), menu,
                          [&state, &context, column, carried, calendar] {
                              (void)WeekDrop::ontoDay(state, context, column->day(), nullptr, column->tasks(),
                                                      *carried(), WeekDrop::Keys::plain, calendar);
                          });
    }
    if (from)
        menu->addAction(QStringLiteral("Back to the Pool"), menu, [&state, &context, carried, calendar] {
            (void)WeekDrop::ontoPool(state, context, *carried(), calendar);
        });
    return menu;
}

} // namespace WeekCardMenu
