#pragma once

#include "ui/kit_widget.h"

#include <QTimer>
#include <QVariantAnimation>

// The hand-off cover over a whole bench window while a task is handed to an
// agent in the code section: the window dimmed under a turning spinner,
// "HANDING TO AGENT" and the task's title, at most two lines. It takes every
// click, so nothing beneath changes while the hand-over runs. It comes and goes
// with a short fade.
class HandoffCover : public KitWidget {
    Q_OBJECT

public:
    // How long the cover takes to come or go, easing out.
    static constexpr std::chrono::milliseconds fade{150};

    explicit HandoffCover(QWidget* parent = nullptr);

    // Fades the cover in, or out and then hides it.
    void setShown(bool shown);
    // 0 hidden, 1 fully drawn; in between while it fades.
    double opacity() const { return m_opacity; }

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // The title as drawn: wrapped at the width the cover allows, cut to two
    // lines.
    QStringList titleLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double titleWidth() const;

    QString m_title;
    double m_opacity = 0;
    QVariantAnimation m_fade;
    // The spinner's turn, in twelfths.
    int m_step = 0;
    QTimer m_turn;
};
