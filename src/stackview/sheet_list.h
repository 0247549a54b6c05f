#pragma once

#include "ui/quiet_scroll.h"

class QVBoxLayout;

// A stack sheet's list of rows, 2 apart: as tall as its rows up to a height
// (in points at text scale 1), and scrolling past it.
class SheetList : public QuietScroll {
    Q_OBJECT
public:
    explicit SheetList(double maximumHeight, QWidget* parent = nullptr);

    // Replaces the rows.
    void setRows(const QList<QWidget*>& rows);
    // Down in `field` moves the keyboard to the first row.
    void continueFrom(QWidget& field);
    QList<QWidget*> rows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitHeight();

    double m_maximumHeight;
    QWidget* m_content;
    QWidget* m_field = nullptr;
    QVBoxLayout* m_rows;
};
