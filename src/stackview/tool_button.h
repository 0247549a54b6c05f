#pragma once

#include "ui/kit_button.h"

#include <QVariantAnimation>

// The round glyph button of the stack screens' headers: one glyph of the
// regular icon face on a teal disc, cream when on, and turning once every 1.4
// seconds while work runs, unless the desktop asks for less motion. What `on`
// and `spinning` reflect is the caller's; the button never changes them.
class ToolButton : public KitButton {
    Q_OBJECT
public:
    static constexpr int side = 34;
    static constexpr int turnMilliseconds = 1400;

    ToolButton(QChar glyph, const QString& help, QWidget* parent = nullptr);

    void setGlyph(QChar glyph);
    QChar glyph() const { return m_glyph; }
    // The tooltip, which also names the button to assistive technology.
    void setHelp(const QString& help);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Starts or stops the turn; only a change does anything, so a button made
    // spinning stays upright until told again.
    void setSpinning(bool spinning);
    bool isSpinning() const { return m_spinning; }
    // The glyph's rotation in degrees.
    double angle() const { return m_angle; }

    // Whether the desktop turned animations off.
    static bool reducesMotion();

    QSize sizeHint() const override { return {side, side}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QChar m_glyph;
    bool m_active = false;
    bool m_spinning = false;
    double m_angle = 0;
    QVariantAnimation m_turn;
};
