#pragma once

#include <QApplication>
#include <QList>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>

// Cards and rows of a list in the keyboard's order. A list makes its cards
// again on every change of the model, and a card made later would come last
// of the whole window for Tab: each new card is put after the one above it,
// and the card that had the keyboard hands it to the card made again for the
// same item, ring and all, since only the keyboard gives a card the focus.
namespace CardChain {

// Whether the keyboard is on `card` or on a control inside it.
inline bool holdsKeyboard(const QWidget& card)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == &card || card.isAncestorOf(focus));
}

// The id, read by `id`, of the card of `cards` that has the keyboard.
template <typename Card, typename Id> std::optional<QUuid> keyed(const QList<Card*>& cards, Id id)
{
    const auto found = std::ranges::find_if(cards, [](const Card* card) { return holdsKeyboard(*card); });
    return found == cards.end() ? std::nullopt : std::optional<QUuid>(std::invoke(id, **found));
}

// Gives the keyboard back to the card of `cards` whose id is `keyed`.
template <typename Card, typename Id> void giveBack(const QList<Card*>& cards, Id id, std::optional<QUuid> keyed)
{
    if (!keyed)
        return;
    const auto found = std::ranges::find_if(cards, [&](const Card* card) { return std::invoke(id, *card) == *keyed; });
    if (found == cards.end())
        return;
    // A card just made shows once its layout gets to it, and a hidden one
    // would take the focus only then, without the ring.
    (*found)->show();
    (*found)->setFocus(Qt::TabFocusReason);
}

// Puts `card` right after `above` for Tab; the first card of a column stays
// where it was made.
inline void follow(QWidget* above, QWidget* card)
{
    if (above)
        QWidget::setTabOrder(above, card);
}

} // namespace CardChain
