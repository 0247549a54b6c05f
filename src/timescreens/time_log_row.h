#pragma once

#include "ui/kit_widget.h"

class TimeEntry;
class TimeLog;

// One entry of the time log: its selection box, start, project dot, project
// and task over its note, the running mark, its duration and "Edit". Drawn in
// one piece; a click on the box selects, a click on "Edit" opens the sheet.
class TimeLogRow : public KitWidget {
    Q_OBJECT
public:
    TimeLogRow(TimeLog& log, TimeEntry& entry, QWidget* parent = nullptr);

    TimeEntry& entry() const { return m_entry; }
    QRect checkBoxRect() const;
    QRect editRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TimeLog& m_log;
    TimeEntry& m_entry;
};

// The head of one work day in the time log: its label and its total.
class TimeLogDayHeader : public KitWidget {
    Q_OBJECT
public:
    TimeLogDayHeader(QString label, QString total, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QString m_total;
};
