#pragma once

#include <QProxyStyle>

// The application's style: the platform's, with the kit's frame where the
// standard windows draw one of their own. Menus and tooltips stand in the
// rule colour's hairline, where the stock style draws a hard line in a colour
// of its own; a tooltip stands on the panel colour, padded in proportion to
// its text rather than tight around it, and a menu's section title stands
// clear of the menu's edge and of the entries around it.
class KitStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Makes the application use the kit's style, once.
    static void install();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
