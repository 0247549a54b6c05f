#pragma once

#include "time/date_interval.h"
#include "ui/kit_widget.h"

#include <QPointer>

class QComboBox;
class QVBoxLayout;
class QuietScroll;
class StyledLabel;
class TimeEntry;
class TimeKeeper;
class TimeLog;

// The time log window's content: the header with the range's total, the range
// buttons and the project menu, Add entry and Export CSV, the selection bar,
// the entries by work day, and over it all the entry sheet or the note chooser.
class TimeLogView : public KitWidget {
    Q_OBJECT
public:
    explicit TimeLogView(TimeKeeper& clock, QWidget* parent = nullptr);
    ~TimeLogView() override;

    TimeLog& log() const { return *m_log; }

    // 620 × 440 at least, more where larger text needs it.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Builds at once while the view is visible; a hidden view builds when it
    // is shown, so what is set up before the first showing is built once, at
    // the clock's time of that showing.
    void requestRebuild();
    void rebuild();
    // A new time for the clock: the totals and the running row follow it, and
    // the whole content once the range's period has moved on.
    void followNow();
    // Each part from the one list of shown entries a rebuild reads.
    void rebuildHeader(const QList<TimeEntry*>& shown);
    void rebuildSelectionBar(const QList<TimeEntry*>& shown);
    void rebuildList(const QList<TimeEntry*>& shown);
    void rebuildOverlays();
    // Rows are made a batch at a time as the list scrolls near its end.
    void addRows();

    TimeKeeper& m_clock;
    std::unique_ptr<TimeLog> m_log;
    // What the last build showed and for which period; ticks of the clock sum
    // these up again instead of asking the store each second.
    bool m_stale = true;
    DateInterval m_shownInterval;
    QList<TimeEntry*> m_shown;
    StyledLabel* m_total = nullptr;
    QWidget* m_ranges = nullptr;
    QComboBox* m_filter = nullptr;
    QWidget* m_selectionBar = nullptr;
    QWidget* m_selectionRule = nullptr;
    QuietScroll* m_scroll = nullptr;
    QWidget* m_listContent = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QWidget* m_emptyState = nullptr;
    StyledLabel* m_empty = nullptr;
    QPointer<QWidget> m_sheet;
    QPointer<QWidget> m_chooser;
    // The rows still to make, as (day index, entry index) walked in order.
    struct Pending;
    std::unique_ptr<Pending> m_pending;
};
