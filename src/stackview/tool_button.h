#pragma once

#include "ui/kit_button.h"

#include <QTimer>

// The round glyph button of the stack screens' headers: an icon on a teal
// disc, cream with a deep glyph while it is on, and a glyph that turns once
// every 1.4 seconds while work runs, unless the desktop asks for less motion,
// when it stays upright. The caller owns what `active` and `spinning`
// reflect.
class ToolButton : public KitButton {
    Q_OBJECT
public:
    ToolButton(QString glyph, QString help, QWidget* parent = nullptr);

    void setGlyph(const QString& glyph);
    void setHelp(const QString& help);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool isSpinning() const { return m_spinning; }
    // A button made spinning stays upright until the value changes.
    void setSpinning(bool spinning);
    double angle() const { return m_angle; }
    bool isTurning() const { return m_turn.isActive(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Turns while spinning in full motion; otherwise stands upright.
    void turnOrStand();

    QString m_glyph;
    bool m_active = false;
    bool m_spinning = false;
    double m_angle = 0;
    QTimer m_turn;
};
