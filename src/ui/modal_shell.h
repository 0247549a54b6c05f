#pragma once

#include "ui/kit_widget.h"

#include <functional>

class ModalCardShadow;
class QHBoxLayout;
class QuietScroll;
class QVBoxLayout;

// The frame every bench modal shares: a dimmed backdrop over the whole window
// and, centred on it, a card with the title row (title in capitals, an optional
// accessory, the close control), the modal's body under a rule, and, once it
// holds anything, a footer row for its buttons above another rule.
//
// The frame never changes the window's state itself: the close control, a click
// on the backdrop and Escape each run onDismiss once, and the modal decides
// what that clears. Placed in a parent, it covers the parent and follows its
// size.
//
// Shown, it gives the keyboard to the body's first text field, or holds it
// itself until the body shows one, so typing and Escape reach the modal at
// once; Tab then goes round the modal's own controls only.
class ModalShell : public KitWidget {
    Q_OBJECT
public:
    ModalShell(QString title, double width, std::function<void()> onDismiss, QWidget* parent = nullptr);

    // The small control before the close control; none leaves the title, the
    // space and the close control alone.
    void setHeader(QWidget* accessory);
    // The modal's body, shown without padding of its own.
    void setContent(QWidget* content);
    // The footer row's items, left to right, 14 apart.
    QHBoxLayout* footer() const { return m_footer; }

    void setTitle(const QString& title);
    QString title() const { return m_title; }
    // The card's width before the text scale; the card is this times the scale.
    void setCardWidth(double width);
    double cardWidth() const { return m_width; }
    QWidget* card() const { return m_card; }

    void dismiss();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCard();
    void followParent();
    QWidget* firstField() const;
    // Where Tab stops in the frame, in the order the frame reads.
    QList<QWidget*> tabStops() const;

    QString m_title;
    double m_width;
    std::function<void()> m_onDismiss;
    ModalCardShadow* m_shadow = nullptr;
    QWidget* m_card = nullptr;
    QWidget* m_titleRow = nullptr;
    QHBoxLayout* m_titleLayout = nullptr;
    QWidget* m_accessory = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    QuietScroll* m_body = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_footerRule = nullptr;
    QWidget* m_footerRow = nullptr;
    QHBoxLayout* m_footer = nullptr;
    QWidget* m_watchedParent = nullptr;
};
