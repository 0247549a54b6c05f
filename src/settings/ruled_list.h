#pragma once

#include "ui/kit_widget.h"

class QVBoxLayout;

// A settings list: rows on the card colour one pixel apart, so the rule
// colour between them reads as hairlines, inside a rounded outline.
class RuledList : public KitWidget {
    Q_OBJECT
public:
    explicit RuledList(QWidget* parent = nullptr);

    void addRow(QWidget* row);
    // Drops every row.
    void clear();
    int rowCount() const;
    QWidget* row(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_rows;
};

// One row of a RuledList: 12 pixels apart from its neighbours across, 9 above
// and below, on the card colour.
class RuledRow : public KitWidget {
    Q_OBJECT
public:
    explicit RuledRow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
