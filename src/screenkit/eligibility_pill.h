#pragma once

#include "ui/kit_widget.h"

#include <QColor>
#include <QString>

class QPainter;

// A capsule with one icon glyph and a few words in one colour, on the stack's
// dark ink whatever the theme.
class EligibilityPill : public KitWidget {
    Q_OBJECT
public:
    struct Content {
        QString glyph;
        QString label;
        QColor hue;

        friend bool operator==(const Content&, const Content&) = default;
    };

    explicit EligibilityPill(Content content, QWidget* parent = nullptr);

    const Content& content() const { return m_content; }

    // The pill's size and its drawing with `label`, the label style's font at
    // the text scale, for a widget that draws pills among its own content.
    static QSize sizeFor(const Content& content, const QFont& label);
    static void paint(QPainter& painter, const QRectF& area, const Content& content, const QFont& label);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Content m_content;
};
