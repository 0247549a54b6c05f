#pragma once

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
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    // Each part from the one list of shown entries a rebuild reads.
    void rebuildHeader(const QList<TimeEntry*>& shown);
    void rebuildSelectionBar(const QList<TimeEntry*>& shown);
    void rebuildList(const QList<TimeEntry*>& shown);
    void rebuildOverlays();
    // Rows are made a batch at a time as the list scrolls near its end.
    void addRows();

    TimeKeeper& m_clock;
    std::unique_ptr<TimeLog> m_log;
    StyledLabel* m_total = nullptr;
    QWidget* m_ranges = nullptr;
    QComboBox* m_filter = nullptr;
    QWidget* m_selectionBar = nullptr;
    QWidget* m_selectionRule = nullptr;
    QuietScroll* m_scroll = nullptr;
    QWidget* m_listContent = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    StyledLabel* m_empty = nullptr;
    QPointer<QWidget> m_sheet;
    QPointer<QWidget> m_chooser;
    // The rows still to make, as (day index, entry index) walked in order.
    struct Pending;
    std::unique_ptr<Pending> m_pending;
};
