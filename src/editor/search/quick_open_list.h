#pragma once

#include "code/search/quick_open.h"
#include "ui/kit_widget.h"

#include <functional>

// Quick open's rows, painted: a file's name with its folder, dimmer and cut
// at its head, or a declaration's name in its syntax colour with its line.
// The highlighted row sits on the card colour, the row under the pointer on
// a faint one; a click picks a row.
class QuickOpenList : public KitWidget {
    Q_OBJECT

public:
    explicit QuickOpenList(QWidget* parent = nullptr);

    // Shows the model's rows; the model must outlive the list.
    void show(const QuickOpen& model);
    // The row's rectangle, for scrolling it into view.
    QRect rowRect(int row) const;
    double rowHeight() const;

    std::function<void(int row)> picked;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int rowAt(const QPointF& point) const;

    const QuickOpen* m_model = nullptr;
    int m_hovered = -1;
};
