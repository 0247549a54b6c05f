#pragma once

#include "ui/kit_button.h"

#include <QVariantAnimation>

// The round glyph button of the stack screens' headers: one glyph of the
// icon font's solid face (the free regular face lacks most of these) in a 34
// by 34 circle, cream when on, and turning once every 1.4
// seconds while the work it started runs. The caller owns what "on" and
// "spinning" mean and sets them; the button never changes them itself.
class ToolButton : public KitButton {
    Q_OBJECT
public:
    static constexpr int turnMilliseconds = 1400;

    ToolButton(QChar glyph, const QString& help, QWidget* parent = nullptr);

    QChar glyph() const { return m_glyph; }
    void setHelp(const QString& help);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool isSpinning() const { return m_turn.state() == QAbstractAnimation::Running; }
    // Starts or stops the turn; stopping puts the glyph upright at once.
    void setSpinning(bool spinning);
    double angle() const { return m_angle; }

    QSize sizeHint() const override { return {34, 34}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QChar m_glyph;
    bool m_active = false;
    double m_angle = 0;
    QVariantAnimation m_turn;
};
