#pragma once

#include "ui/kit_button.h"

// The small capsule that stops watching a package or takes it off a project:
// a cross until its first press, then "sure?" on red until the caller is done
// asking. The caller says which it shows and what a press does.
class ConfirmBadge : public KitButton {
    Q_OBJECT
public:
    // How the cross sits before the first press: on a red wash, or outlined
    // on a clear ground that turns red under the pointer.
    enum class Idle { washed, outlined };

    ConfirmBadge(Idle idle, QString help, QWidget* parent = nullptr);

    bool isConfirming() const { return m_confirming; }
    void setConfirming(bool confirming);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Idle m_idle;
    bool m_confirming = false;
};
