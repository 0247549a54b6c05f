#pragma once

#include "ui/kit_button.h"

// The back link of a full-page screen: a left arrow in a small rounded square,
// accent on the card-under-pointer colour while hovered, secondary ink on the
// card colour otherwise. The screen gives where it leads ("board", "list",
// ...) for the tooltip and connects clicked() to its way back.
class BackButton : public KitButton {
    Q_OBJECT
public:
    explicit BackButton(QString destination, QWidget* parent = nullptr);

    QString destination() const { return m_destination; }
    void setDestination(const QString& destination);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The arrow's size in pixels at the current text scale.
    double glyphSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_destination;
};
