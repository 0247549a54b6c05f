#pragma once

#include <QImage>
#include <QWidget>

// The soft shadow under a modal's card, drawn by a widget of its own behind
// the card rather than as an effect on the card: a graphics effect on any
// ancestor of the web engine's view stops that view painting, and every modal
// looks the same whatever its body holds.
class ModalCardShadow : public QWidget {
public:
    static constexpr int blurRadius = 60;
    static constexpr int drop = 24;
    static constexpr double opacity = 0.45;

    explicit ModalCardShadow(QWidget* parent);

    // Lies under a card with this geometry and these corners, reaching past it
    // as far as the blur does.
    void follow(const QRect& card, double radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    QSize m_cardSize;
    double m_radius = 0;
};
