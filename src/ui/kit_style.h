#pragma once

#include <QProxyStyle>

// The application's style: the platform's, with the kit's frame where the
// standard windows draw one of their own. A tooltip stands on the panel colour
// in the rule colour's hairline, padded in proportion to its text, where the
// stock style draws a hard line in the text's colour tight around it.
class KitStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Makes the application use the kit's style, once.
    static void install();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};
