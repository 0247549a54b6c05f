#pragma once

#include "ui/gs_font_modifier.h"
#include "ui/look.h"

#include <QWidget>

// The base of the kit's painted widgets: it reads the look of its window,
// measures and paints again when that look changes, and knows whether the
// pointer is over it.
class KitWidget : public QWidget {
    Q_OBJECT
public:
    explicit KitWidget(QWidget* parent = nullptr);

    Look look() const;
    bool isHovering() const { return m_hovering; }
    // A style at this widget's text scale.
    GSFontModifier styled(const GSFont& style) const { return GSFontModifier{style, look().textScale}; }

protected:
    bool event(QEvent* event) override;

private:
    bool m_hovering = false;
};
