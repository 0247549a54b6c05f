#include "tasks/week_card_list.h"

#include "screenkit/board_text.h"
#include "ui/card_chain.h"
#include "ui/look_scope.h"
#include "ui/quiet_scroll.h"

#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

const GSFont weekEmptyStyle = GSFontStyles::sansStyle(11, GSFont::TextStyle::caption);

// The cards' backdrop, in the colour its column asks for.
class ListContent : public KitWidget {
public:
    ListContent(std::function<QColor()> background, std::function<void()> resized)
        : m_background(std::move(background)), m_resized(std::move(resized))
    {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_background()); }

    void resizeEvent(QResizeEvent* event) override
    {
        KitWidget::resizeEvent(event);
        if (event->size().width() != event->oldSize().width())
            m_resized();
    }

    bool event(QEvent* event) override
    {
        const bool handled = KitWidget::event(event);
        if (event->type() == LookScope::changeEventType())
            m_resized();
        return handled;
    }

private:
    std::function<QColor()> m_background;
    std::function<void()> m_resized;
};

} // namespace

WeekCardList::WeekCardList(AppState& state, ModelContext& context, QMargins insets, std::function<QColor()> background,
                           QWidget* parent)
    : KitWidget(parent), m_state(state), m_context(context)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QuietScroll(this);
    m_scroll->setThumbWidth(2.4);
    // The cards beyond the first screen wait for it to paint.
    m_scroll->onNearEnd(
        1, [this] { fill(m_madeHeight + m_scroll->viewport()->height()); }, QuietScroll::AfterLayout::checkNextTurn);
    m_scroll->viewport()->installEventFilter(this);
    m_content = new ListContent(std::move(background), [this] {
        fitCards();
        fill(m_scroll->viewport()->height());
    });
    m_cardsLayout = new QVBoxLayout(m_content);
    m_cardsLayout->setContentsMargins(insets);
    m_cardsLayout->setSpacing(7);
    m_empty = new BoardText(QString(), weekEmptyStyle, &Palette::dim, m_content);
    m_empty->hide();
    m_cardsLayout->addWidget(m_empty);
    m_cardsLayout->addStretch(1);
    m_scroll->setContent(m_content);
    layout->addWidget(m_scroll);
}

void WeekCardList::show(qsizetype count, TaskRange tasks, const QDateTime& weekStart,
                        const std::optional<QDateTime>& day, const Calendar& calendar, const QDateTime& now,
                        const QString& emptyText)
{
    // A drop rebuilds the list from inside the dragged card's drag, so the old
    // cards go once control is back in the event loop.
    for (WeekCard* card : std::as_const(m_cards)) {
        m_cardsLayout->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    m_madeHeight = 0;
    m_count = count;
    m_tasks = std::move(tasks);
    m_read = 0;
    m_weekStart = weekStart;
    m_day = day;
    m_calendar = calendar;
    m_now = now;
    m_empty->setText(emptyText);
    m_empty->setVisible(count == 0 && !emptyText.isEmpty());
    fill(m_scroll->viewport()->height());
    m_content->update();
}

bool WeekCardList::eventFilter(QObject* watched, QEvent* event)
{
    // A list made before its window laid it out fills its height once it has one.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fill(m_scroll->viewport()->height());
    return KitWidget::eventFilter(watched, event);
}

void WeekCardList::fill(int height)
{
    // A first card tells how tall cards are; then as many as the rest of the
    // height takes, read from the tasks at once. Before the list has a width
    // its cards have no height, and that one card waits for the width.
    while (m_read < m_count && (m_cards.isEmpty() || (m_madeHeight > 0 && m_madeHeight < height))) {
        const int cardHeight = m_cards.isEmpty() ? 0 : std::max(1, m_madeHeight / int(m_cards.size()));
        buildCards(cardHeight > 0 ? (height - m_madeHeight + cardHeight - 1) / cardHeight : 1);
    }
}

void WeekCardList::buildCards(qsizetype count)
{
    const qsizetype end = std::min(m_count, m_read + count);
    const QList<ProjectTask*> tasks = m_read < end ? m_tasks(m_read, end) : QList<ProjectTask*>{};
    m_read = end;
    for (ProjectTask* task : tasks) {
        auto* card = new WeekCard(m_state, m_context, *task, m_weekStart, m_day, m_calendar, m_content);
        if (m_target)
            card->setDropTarget(m_target(*task));
        CardChain::follow(m_cards.isEmpty() ? m_anchor : m_cards.last(), card);
        connect(card, &WeekCard::menuRequested, this, &WeekCardList::menuRequested);
        // Below the empty text and the cards made before.
        m_cardsLayout->insertWidget(int(m_cards.size()) + 1, card);
        card->refresh(m_now);
        m_cards.append(card);
    }
    fitCards();
}

void WeekCardList::fitCards()
{
    // Each card gets the height its text needs at the list's width, which the
    // scroll view's layouts would otherwise take from the card's natural width.
    // The content takes the viewport's width, but only once the viewport's
    // resize has reached it: the viewport's is the width the cards will have.
    const QMargins insets = m_cardsLayout->contentsMargins();
    const int width = m_scroll->viewport()->width() - insets.left() - insets.right();
    m_madeHeight = 0;
    if (width <= 0)
        return;
    for (WeekCard* card : std::as_const(m_cards)) {
        const int height = card->heightForWidth(width);
        card->setFixedHeight(height);
        m_madeHeight += height + m_cardsLayout->spacing();
    }
}

QString WeekCardList::emptyText() const
{
    return m_empty->isVisibleTo(this) ? m_empty->text() : QString();
}

void WeekCardList::repaintBackdrop()
{
    m_content->update();
}

#include "moc_week_card_list.cpp"
