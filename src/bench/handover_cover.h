#pragma once

#include "ui/kit_widget.h"

#include <QTimer>

// The cover over a whole bench window while a task is handed to an agent in
// the code section: the window dimmed under a turning spinner, "HANDING TO
// AGENT" and the task's title, at most two lines. It takes every click, so
// nothing beneath changes while the hand-over runs.
class HandoverCover : public KitWidget {
    Q_OBJECT

public:
    explicit HandoverCover(QWidget* parent = nullptr);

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
    // The spinner's turn, in twelfths.
    int m_step = 0;
    QTimer m_turn;
};
