#pragma once

#include "ui/keyboard_reach.h"
#include "ui/kit_widget.h"

#include <QList>
#include <QUuid>

class TimeEntry;
class TimeLog;

// One entry of the time log: its selection box, start, project dot, project
// and task over its note, the running mark, its duration and "Edit". Drawn in
// one piece; a click on the box selects, a click on "Edit" opens the sheet.
// Tab reaches the row; Space then selects it, as the box does, and Return
// opens the sheet.
class TimeLogRow : public KitWidget {
    Q_OBJECT
public:
    TimeLogRow(TimeLog& log, TimeEntry& entry, QWidget* parent = nullptr);

    TimeEntry& entry() const { return m_entry; }
    QUuid entryID() const;
    QRect checkBoxRect() const;
    QRect editRect() const;
    // The focus ring while the keyboard is on the row, none otherwise.
    QWidget* focusRing() const { return m_reach.ring(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TimeLog& m_log;
    TimeEntry& m_entry;
    KeyboardReach m_reach{*this};
};

// The head of one work day in the time log: its label and its total, which
// reads the clock as it paints so a running entry's day counts on with it.
class TimeLogDayHeader : public KitWidget {
    Q_OBJECT
public:
    TimeLogDayHeader(const TimeLog& log, QString label, QList<TimeEntry*> entries, QWidget* parent = nullptr);

    QString total() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TimeLog& m_log;
    QString m_label;
    QList<TimeEntry*> m_entries;
};
