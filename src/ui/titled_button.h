#pragma once

#include "ui/gs_font.h"
#include "ui/kit_button.h"

#include <QString>

// What the outline and accent buttons share: a title in a text style, fixed
// padding around it and a rounded shape. The padding and radius stay the same
// at every text scale; only the title grows.
class TitledButton : public KitButton {
    Q_OBJECT
public:
    TitledButton(QString title, GSFont font, double horizontalPadding, double verticalPadding, double radius,
                 QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The size of what sits inside the padding.
    virtual QSizeF contentSize() const;
    QRectF contentRect() const;
    double radius() const { return m_radius; }
    const GSFont& titleFont() const { return m_font; }

private:
    QString m_title;
    GSFont m_font;
    double m_horizontalPadding;
    double m_verticalPadding;
    double m_radius;
};
