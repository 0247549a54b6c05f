#pragma once

#include "model/synced_entity.h"

class Calendar;
class ModelContext;
class ProjectTask;

// One task planned on one calendar day, with its place among that day's tasks.
class PlannedDay : public SyncedEntity<PlannedDay> {
public:
    static constexpr auto tableName = "planned_days";
    static const EntityDescription& entityDescription();

    // `day` is kept as the calendar's start of the given day.
    PlannedDay(const QDateTime& day, const Calendar& calendar, double index);
    explicit PlannedDay(LoadingTag tag) : SyncedEntity(tag) {}

    QDateTime day() const { return m_day; }
    void setDay(QDateTime v) { assign(m_day, std::move(v)); }
    double index() const { return m_index; }
    void setIndex(double v) { assign(m_index, v); }
    ProjectTask* task() const { return m_task; }
    void setTask(ProjectTask* task);

    // The live plans stored from the start of `from`'s day to the start of the
    // day `days` later, in store order: every plan on those days, which the
    // caller sorts into days with the calendar.
    static QList<PlannedDay*> fetchWithin(const QDateTime& from, int days, const ModelContext& context,
                                          const Calendar& calendar);

    // Gives a planned day to every task that still carries its plan in its own
    // `plannedFor`; saves when it made any. Returns how many tasks got one.
    static int carryPlannedDays(ModelContext& context, const Calendar& calendar);

private:
    friend class ProjectTask;
    QDateTime m_day;
    double m_index = 0;
    ProjectTask* m_task = nullptr;
};
