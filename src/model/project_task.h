#pragma once

#include "model/due_display.h"
#include "model/next_kind.h"
#include "model/priority.h"
#include "model/synced_entity.h"
#include "model/task_column.h"

#include <optional>

class Calendar;
class ModelContext;
class PlannedDay;
class Project;

// One task of a project: a card on its board, planned on calendar days.
class ProjectTask : public SyncedEntity<ProjectTask> {
public:
    static constexpr auto tableName = "tasks";
    static const EntityDescription& entityDescription();

protected:
    const QSet<QString>& localColumns() const override;

public:
    ProjectTask(QString title, QString note, TaskColumn column, Priority priority, NextKind nextKind,
                std::optional<QDateTime> due, QDateTime createdAt, double sortIndex);
    explicit ProjectTask(LoadingTag tag) : SyncedEntity(tag) {}

    QString title() const { return m_title; }
    void setTitle(QString v) { assign(m_title, std::move(v)); }
    QString note() const { return m_note; }
    void setNote(QString v) { assign(m_note, std::move(v)); }
    TaskColumn column() const;
    void setColumn(TaskColumn column);
    Priority priority() const;
    void setPriority(Priority priority);
    QString nextKindRaw() const { return m_nextKindRaw; }
    void setNextKindRaw(QString v) { assign(m_nextKindRaw, std::move(v)); }
    // Reads `doIt` for a text that names no kind.
    NextKind nextKind() const;
    void setNextKind(NextKind kind);
    std::optional<QDateTime> due() const { return m_due; }
    void setDue(std::optional<QDateTime> v) { assign(m_due, std::move(v)); }
    QDateTime createdAt() const { return m_createdAt; }
    void setCreatedAt(QDateTime v) { assign(m_createdAt, std::move(v)); }
    double sortIndex() const { return m_sortIndex; }
    void setSortIndex(double v) { assign(m_sortIndex, v); }
    bool isUnseen() const { return m_isUnseen; }
    void setIsUnseen(bool v) { assign(m_isUnseen, v); }
    std::optional<QString> source() const { return m_source; }
    void setSource(std::optional<QString> v) { assign(m_source, std::move(v)); }
    std::optional<int> repeatsEvery() const { return m_repeatsEvery; }
    void setRepeatsEvery(std::optional<int> v) { assign(m_repeatsEvery, v); }
    std::optional<QString> issueRef() const { return m_issueRef; }
    void setIssueRef(std::optional<QString> v) { assign(m_issueRef, std::move(v)); }
    std::optional<QString> upgradeKey() const { return m_upgradeKey; }
    void setUpgradeKey(std::optional<QString> v) { assign(m_upgradeKey, std::move(v)); }
    std::optional<QString> branchName() const { return m_branchName; }
    void setBranchName(std::optional<QString> v) { assign(m_branchName, std::move(v)); }
    std::optional<QDateTime> plannedFor() const { return m_plannedFor; }
    void setPlannedFor(std::optional<QDateTime> v) { assign(m_plannedFor, std::move(v)); }
    double plannedIndex() const { return m_plannedIndex; }
    void setPlannedIndex(double v) { assign(m_plannedIndex, v); }

    Project* project() const { return m_project; }
    void setProject(Project* project);
    QList<PlannedDay*> plannedDays() const { return loaded(m_plannedDays); }

    // The card shows its priority and due line only when this is true.
    bool showsMeta() const;
    std::optional<DueDisplay> dueDisplay(const QDateTime& now, const Calendar& calendar) const;

    QList<PlannedDay*> livePlannedDays() const;
    QList<QDateTime> plannedDaysByDate() const;
    PlannedDay* plannedDay(const QDateTime& date, const Calendar& calendar) const;
    bool isLeftOver(const QDateTime& date) const;

    // Makes the next instance of a finished repeating task and clears the
    // finished one's interval; none when the task does not repeat.
    ProjectTask* spawnNextRepeat(ModelContext& context, const QDateTime& now, const Calendar& calendar);

private:
    friend class Project;
    friend class PlannedDay;

    QString m_title;
    QString m_note;
    QString m_columnRaw;
    QString m_priorityRaw;
    QString m_nextKindRaw;
    std::optional<QDateTime> m_due;
    QDateTime m_createdAt;
    double m_sortIndex = 0;
    bool m_isUnseen = false;
    std::optional<QString> m_source;
    std::optional<int> m_repeatsEvery;
    std::optional<QString> m_issueRef;
    std::optional<QString> m_upgradeKey;
    std::optional<QString> m_branchName;
    std::optional<QDateTime> m_plannedFor;
    double m_plannedIndex = 0;
    Project* m_project = nullptr;
    QList<PlannedDay*> m_plannedDays;
};
