#pragma once

#include "ui/kit_button.h"

// The toggle under the project list's active rows: a chevron (right while
// closed, down while open) and the number of finished projects.
class FinishedFold : public KitButton {
    Q_OBJECT
public:
    explicit FinishedFold(QWidget* parent = nullptr);

    void setCount(qsizetype count);
    QString text() const;
    bool isOpen() const { return m_open; }
    void setOpen(bool open);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qsizetype m_count = 0;
    bool m_open = false;
};
