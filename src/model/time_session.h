#pragma once

#include "model/synced_entity.h"

#include <optional>

class TimeEntry;

// One uninterrupted run of the clock inside a time entry; running while it has no end.
class TimeSession : public SyncedEntity<TimeSession> {
public:
    static constexpr auto tableName = "time_sessions";
    static const EntityDescription& entityDescription();

    TimeSession(QDateTime start, std::optional<QDateTime> end);
    explicit TimeSession(LoadingTag tag) : SyncedEntity(tag) {}

    QDateTime start() const { return m_start; }
    void setStart(QDateTime v) { assign(m_start, std::move(v)); }
    std::optional<QDateTime> end() const { return m_end; }
    void setEnd(std::optional<QDateTime> v) { assign(m_end, std::move(v)); }
    TimeEntry* entry() const { return m_entry; }
    void setEntry(TimeEntry* entry);

    // The run's span at `now` in seconds, never below zero.
    double seconds(const QDateTime& now) const;
    // The same span in whole milliseconds, which add up the same in any order.
    qint64 milliseconds(const QDateTime& now) const;

private:
    friend class TimeEntry;
    QDateTime m_start;
    std::optional<QDateTime> m_end;
    TimeEntry* m_entry = nullptr;
};
