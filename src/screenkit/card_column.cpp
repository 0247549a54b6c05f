/*
 * Builds a board column from a header row and a scroll whose content, the ground, stacks controls,
 * cards, the empty text and a stretch in that order. Subclasses supply the cards: the scroll calls
 * buildMoreCards near its end, and the subclass places each row by index. Column and ground paint
 * through one function that asks isHighlighted at paint time, so a highlight change needs
 * repaintGround. Drag events are passed on to the subclass through markOver and clearOver.
 */
#include "screenkit/card_column.h"

#include "screenkit/board_text.h"
#include "ui/quiet_scroll.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

void paintColumnGround(QWidget& widget, const CardColumn& column, const Look& look)
{
    QPainter(&widget).fillRect(widget.rect(), column.isHighlighted() ? look.palette.cardh : look.palette.panel);
}

class ColumnGround : public KitWidget {
public:
    explicit ColumnGround(const CardColumn& column) : m_column(column) {}

protected:
    void paintEvent(QPaintEvent*) override { paintColumnGround(*this, m_column, look()); }

private:
    // Held by reference and asked at each paint, so the ground keeps no highlight of its own.
    const CardColumn& m_column;
};

} // namespace

CardColumn::CardColumn(const QString& head, const QString& emptyText, const Style& style, QWidget* parent)
    : KitWidget(parent)
{
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(style.headInsets);
    header->setSpacing(8);
    header->addWidget(new BoardText(head, style.head, &Palette::ink, this));
    m_count = new BoardText(QStringLiteral("0"), style.count, &Palette::dim, this);
    header->addWidget(m_count);
    header->addStretch(1);
    layout->addLayout(header);

    m_scroll = new QuietScroll(this);
    m_scroll->setThumbWidth(2.4);
    // buildMoreCards is still pure virtual while this constructor runs, so the callback must not
    // be called before the subclass is built.
    m_scroll->onNearEnd(
        style.reach, [this] { buildMoreCards(); }, QuietScroll::AfterLayout::checkNextTurn);
    m_ground = new ColumnGround(*this);
    m_cardsLayout = new QVBoxLayout(m_ground);
    m_cardsLayout->setContentsMargins(style.cardInsets);
    m_cardsLayout->setSpacing(style.cardSpacing);
    m_empty = new BoardText(emptyText, style.empty, &Palette::dim, m_ground);
    m_cardsLayout->addWidget(m_empty);
    // The stretch stays last and takes the spare height, which keeps a few cards at the top.
    m_cardsLayout->addStretch(1);
    m_scroll->setContent(m_ground);
    layout->addWidget(m_scroll, 1);
}

QString CardColumn::countText() const
{
    return m_count->text();
}

QString CardColumn::emptyText() const
{
    // Visibility is asked relative to the column, so the answer holds even while the column itself
    // is not on screen.
    return m_empty->isVisibleTo(this) ? m_empty->text() : QString();
}

void CardColumn::placeCard(int index, QWidget* row)
{
    // Skips the controls: with one control above, card index 2 goes to layout position 3.
    m_cardsLayout->insertWidget(m_above + index, row);
}

void CardColumn::removeCard(QWidget* row)
{
    // Only the layout lets go of the row; it remains a child of the ground, and hiding or deleting
    // it is left to the caller.
    m_cardsLayout->removeWidget(row);
}

bool CardColumn::holdsCard(const QWidget* row) const
{
    return m_cardsLayout->indexOf(row) >= 0;
}

void CardColumn::giveKeyboard(QWidget& row)
{
    // Shown now rather than by the layout later, or it could not take the
    // keyboard.
    row.show();
    row.setFocus(Qt::TabFocusReason);
    // A row just made has no place yet: it is brought into sight once the
    // column has laid it out, when the scroll range has followed.
    m_bringing = &row;
    row.installEventFilter(this);
}

bool CardColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_bringing && event->type() == QEvent::Move) {
        // One move is enough; left in place, the filter would see later moves of the row too.
        m_bringing->removeEventFilter(this);
        // The row is also the timer's context, so the call is dropped if the row is destroyed
        // first.
        QTimer::singleShot(0, m_bringing, [this, row = m_bringing] {
            if (row)
                m_scroll->ensureWidgetVisible(row, 0, 0);
        });
        m_bringing = nullptr;
    }
    return KitWidget::eventFilter(watched, event);
}

void CardColumn::addAboveCards(QWidget* control, Qt::Alignment alignment)
{
    // Counting up after each insert keeps controls in the order they were added and moves the
    // cards' start down by one.
    m_cardsLayout->insertWidget(m_above++, control, 0, alignment);
}

void CardColumn::setCount(qsizetype count)
{
    m_count->setText(QString::number(count));
    m_empty->setVisible(count == 0);
}

void CardColumn::repaintGround()
{
    update();
    m_ground->update();
}

void CardColumn::dragCard(QWidget& card, QMimeData* payload, const std::function<void()>& markDragging)
{
    // The preview is taken before the card fades as the dragged one.
    const QPixmap preview = card.grab();
    markDragging();
    auto* drag = new QDrag(this);
    drag->setMimeData(payload);
    drag->setPixmap(preview);
    // Blocks in its own event loop until the drag ends.
    drag->exec(Qt::MoveAction);
}

void CardColumn::paintEvent(QPaintEvent*)
{
    paintColumnGround(*this, *this, look());
}

void CardColumn::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasText())
        return;
    markOver();
    event->acceptProposedAction();
}

void CardColumn::dragLeaveEvent(QDragLeaveEvent*)
{
    clearOver();
}

#include "moc_card_column.cpp"
