#pragma once

#include "ui/kit_widget.h"

// The cover over a whole bench window while a task is handed to an agent in
// the code section: the window dimmed, and what is being handed over.
class HandoverCover : public KitWidget {
    Q_OBJECT

public:
    explicit HandoverCover(QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_title;
};
