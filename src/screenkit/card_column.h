#pragma once

#include "ui/gs_font.h"
#include "ui/kit_widget.h"

#include <QMargins>
#include <QPointer>

#include <functional>

class BoardText;
class QuietScroll;
class QMimeData;
class QVBoxLayout;

// A column of a board of cards: its head and the count beside it, then its
// cards on the column's ground in a quiet scroll, above the text it shows
// while it counts none. The board the column belongs to makes the cards, a
// batch at a time: the first as it shows its contents, the next each time the
// column is scrolled near its end, once the first screen has painted.
//
// The column takes drops of this window's dragged cards. It and its ground
// take the hovered colour while it is highlighted. A drag carrying text that
// enters it names it as the column under the drag; one that leaves it clears
// that, unless the column the pointer moved on to has named itself already.
class CardColumn : public KitWidget {
    Q_OBJECT
public:
    // What sets one board's columns apart from another's.
    struct Style {
        GSFont head;
        GSFont count;
        QMargins headInsets;
        QMargins cardInsets;
        int cardSpacing = 0;
        GSFont empty;
        // How near its end, in the column's heights, a scroll makes the next batch.
        double reach = 1;
    };

    CardColumn(const QString& head, const QString& emptyText, const Style& style, QWidget* parent = nullptr);

    QString countText() const;
    // The empty text while it shows; empty otherwise.
    QString emptyText() const;
    virtual bool isHighlighted() const = 0;

protected:
    // Makes the next batch of cards, each put in its place with placeCard.
    virtual void buildMoreCards() = 0;
    // Names this column in the window state as the one under the drag.
    virtual void markOver() = 0;
    // Clears that, when the window state still names this column.
    virtual void clearOver() = 0;

    // What the cards stand on: their parent.
    QWidget* ground() const { return m_ground; }
    // Puts `row`, a card or what stands in for one, at `index` among the card rows.
    void placeCard(int index, QWidget* row);
    void removeCard(QWidget* row);
    bool holdsCard(const QWidget* row) const;
    // Gives `row`, one of the card rows, the keyboard as Tab would, with its
    // ring, and scrolls it into sight.
    void giveKeyboard(QWidget& row);
    // Puts `control` above the card rows.
    void addAboveCards(QWidget* control, Qt::Alignment alignment);
    // Shows `count` beside the head, and the empty text when it is none.
    void setCount(qsizetype count);
    // Paints the column and its ground again, as when its highlight changed.
    void repaintGround();
    // Drags `card` carrying `payload`. The picture under the pointer is the
    // card as it looked before `markDragging` named it the dragged one.
    void dragCard(QWidget& card, QMimeData* payload, const std::function<void()>& markDragging);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;

private:
    BoardText* m_count;
    BoardText* m_empty;
    QuietScroll* m_scroll;
    // The row given the keyboard, until the column has placed it.
    QPointer<QWidget> m_bringing;
    QWidget* m_ground;
    QVBoxLayout* m_cardsLayout;
    // The controls above the card rows.
    int m_above = 0;
};
