#pragma once

#include <QMargins>

#include <functional>

class QVBoxLayout;
class QWidget;

// The column of a stack view that is made again whole whenever what it shows
// changes. The keyboard stays on the control of the same object name.
class RebuiltColumn {
public:
    RebuiltColumn(QWidget* content, QMargins margins, int spacing);

    QWidget* content() const { return m_content; }

    // Empties the column and fills it again; a stretch closes it.
    void refill(const std::function<void(QVBoxLayout* column)>& fill);

private:
    QWidget* m_content;
    QVBoxLayout* m_column;
};
