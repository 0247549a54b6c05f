#pragma once

#include "time/log_range.h"
#include "time/time_entry_sheet.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <optional>

class Project;
class TimeEntry;
class TimeKeeper;

// What the time log window shows and does, without its widgets: the entries of
// a range, maybe of one project, grouped by work day, a selection to combine or
// delete, the entry sheet and the chooser of a merged note. Lists are derived
// from the clock at every call; only the window's own choices are kept.
class TimeLog : public QObject {
    Q_OBJECT
public:
    struct Day {
        QDateTime day;             // the start of a work day
        QList<TimeEntry*> entries; // latest start first
    };

    explicit TimeLog(TimeKeeper& clock, QObject* parent = nullptr);

    TimeKeeper& clock() const { return m_clock; }

    LogRange range() const { return m_range; }
    void setRange(LogRange range);
    // The project whose entries alone show; none shows every entry.
    std::optional<QUuid> filter() const { return m_filter; }
    void setFilter(std::optional<QUuid> projectID);

    // The range's period around the clock's now.
    DateInterval interval() const;
    QList<TimeEntry*> shownEntries() const;
    QList<Day> days(const QList<TimeEntry*>& shown) const;
    double total(const QList<TimeEntry*>& shown) const;
    // The projects that own an entry in any range, by name.
    QList<Project*> loggedProjects(const QList<Project*>& projects) const;
    // "Nothing logged this week."
    QString emptyNote() const;

    const QSet<QUuid>& selection() const { return m_selection; }
    bool isSelected(const TimeEntry& entry) const;
    void toggleSelection(const TimeEntry& entry);
    void clearSelection();
    // The shown entries that are selected, in the shown order.
    QList<TimeEntry*> selectedEntries(const QList<TimeEntry*>& shown) const;

    // Merges the selected entries at once when they carry fewer than two
    // notes, else offers the notes to choose from.
    void combine();
    const QStringList& noteChoices() const { return m_noteChoices; }
    void chooseNote(const QString& note);
    void closeChooser();

    // Deletes the selected entries with their runs, no questions asked.
    void deleteSelected();

    // "Time — This week.csv", or the filter project's name for "Time".
    QString exportName(const QList<Project*>& projects) const;
    QString exportText() const;

    const std::optional<TimeEntrySheet::Mode>& sheet() const { return m_sheet; }
    void openAdd();
    void openEdit(TimeEntry& entry);
    void closeSheet();

Q_SIGNALS:
    void changed();

private:
    TimeKeeper& m_clock;
    LogRange m_range = LogRange::thisWeek;
    std::optional<QUuid> m_filter;
    QSet<QUuid> m_selection;
    QStringList m_noteChoices;
    std::optional<TimeEntrySheet::Mode> m_sheet;
};
