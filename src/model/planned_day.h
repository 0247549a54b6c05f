#pragma once

#include "model/syncable.h"

class Calendar;
class ModelContext;
class ProjectTask;

// One task planned on one calendar day, with its place among that day's tasks.
class PlannedDay : public Syncable {
public:
    static constexpr auto tableName = "planned_days";
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }
    QString syncTableName() const override { return QString::fromLatin1(tableName); }

    // `day` is kept as the calendar's start of the given day.
    PlannedDay(const QDateTime& day, const Calendar& calendar, double index);
    explicit PlannedDay(LoadingTag tag) : Syncable(tag) {}

    QDateTime day() const { return day_; }
    void setDay(QDateTime v) { assign(day_, std::move(v)); }
    double index() const { return index_; }
    void setIndex(double v) { assign(index_, v); }
    ProjectTask* task() const { return task_; }
    void setTask(ProjectTask* task);

    // Gives a planned day to every task that still carries its plan in its own
    // `plannedFor`; saves when it made any. Returns how many tasks got one.
    static int carryPlannedDays(ModelContext& context, const Calendar& calendar);

private:
    friend class ProjectTask;
    QDateTime day_;
    double index_ = 0;
    ProjectTask* task_ = nullptr;
};
