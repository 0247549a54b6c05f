#pragma once

#include "ui/gs_font.h"
#include "ui/kit_widget.h"

#include <QColor>

class QPainter;

// A short text on a filled rounded shape in the stack's fixed colours: the
// version chips and pills, the registry and provider badges. The padding stays
// the same at every text scale; only the text grows.
class StackChip : public KitWidget {
    Q_OBJECT
public:
    struct Style {
        GSFont font;
        QColor text;
        QColor ground;
        double horizontalPadding = 8;
        double verticalPadding = 4;
        // None draws a capsule.
        std::optional<double> radius;
        // A line through the text in this colour.
        std::optional<QColor> strike;
    };

    StackChip(QString text, Style style, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    const Style& style() const { return m_style; }

    // The chip's size and its drawing in `font`, the style's font at the
    // text scale, for a widget that draws chips among its own content.
    static QSize sizeFor(const QString& text, const Style& style, const QFont& font);
    static void paint(QPainter& painter, const QRectF& shape, const QString& text, const Style& style,
                      const QFont& font);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Style m_style;
};
