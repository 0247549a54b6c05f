#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

class Project;
class TimeEntry;
class TimeKeeper;

// What the time entry sheet holds and does, without its widgets: adding an
// entry by hand, or changing an entry's project, start, total and note, or
// deleting it. Every write goes through the clock.
class TimeEntrySheet {
public:
    struct Add {
        QDateTime defaultStart;
    };
    struct Edit {
        TimeEntry* entry = nullptr;
    };
    using Mode = std::variant<Add, Edit>;

    static constexpr QStringView totalRefusal = u"Enter a total as HH:MM:SS, MM:SS, or a number of minutes.";

    TimeEntrySheet(TimeKeeper& clock, Mode mode);

    bool isEditing() const { return std::holds_alternative<Edit>(m_mode); }
    TimeEntry* entry() const;
    QString title() const;
    QString primaryTitle() const;

    // Fills the fields once, when the sheet first shows.
    void load(const QList<Project*>& projects);

    Project* project() const { return m_project; }
    void setProject(Project* project) { m_project = project; }
    QDateTime start() const { return m_start; }
    void setStart(const QDateTime& start) { m_start = start; }
    QString totalText() const { return m_totalText; }
    void setTotalText(const QString& text) { m_totalText = text; }
    QString note() const { return m_note; }
    void setNote(const QString& note) { m_note = note; }

    // The typed total in seconds while it is readable and above zero.
    std::optional<double> total() const;
    bool canCommit() const { return m_project && total(); }
    // The line under the form: the work day the entry counts towards, or the
    // refusal of the typed total.
    QString message() const;
    bool messageIsRefusal() const { return !total(); }

    // Writes the entry; false (nothing written) while it cannot be committed.
    bool commit();
    void deleteEntry();

private:
    TimeKeeper& m_clock;
    Mode m_mode;
    bool m_loaded = false;
    Project* m_project = nullptr;
    QDateTime m_start;
    QString m_totalText = QStringLiteral("01:00:00");
    QString m_note;
    // The total the load step wrote for a running entry; while the field
    // still shows it, the entry's own time at the save counts instead.
    std::optional<QString> m_loadedRunningTotal;
};
