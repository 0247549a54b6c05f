#include "cloud/pulled_apply.h"

#include "cloud/awaited_parents.h"
#include "cloud/burial.h"
#include "cloud/deletion_log.h"
#include "cloud/local_by_id.h"
#include "model/category.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "model/time_entry.h"
#include "model/time_session.h"

#include <QSet>

namespace CloudStore {
namespace {

qint64 millis(const QDateTime& date)
{
    return date.toMSecsSinceEpoch();
}

// Where pulled rows land: the context with its deletions not yet sent, and
// what the landing found.
struct Landing {
    ModelContext& context;
    DeletionLog& deletions;
    Applied& result;
};

// Finds the row's object, makes it when missing (unless deleted here since
// the row was written), writes the row when it is newer; the object when it
// existed before, none otherwise. A row older than the object means the
// account holds an older copy: this one is not sent yet, or the account took
// the older one after it (a push that had pulled before this copy arrived).
// Two copies of one time are one version to every computer: the account's
// wins, so a copy another computer sent again with its own stale text ends
// the same everywhere instead of differing for good.
template <class Model, class Row, class Make, class Write>
Model* land(Landing& landing, QHash<QUuid, Model*>& byID, const Row& row, Make make, Write write)
{
    if (Model* existing = byID.value(row.id)) {
        if (isNewer(row.updated_at, existing->updatedAt())) {
            write(*existing);
            ++landing.result.applied;
        } else if (isNewer(existing->updatedAt(), row.updated_at)) {
            landing.result.behind.insert(row.id);
        } else if (const Row here = Row::of(*existing, row.user_id); !(here == row)) {
            write(*existing);
            if (!(Row::of(*existing, row.user_id) == here))
                ++landing.result.applied;
        }
        return existing;
    }
    if (!landing.deletions.admits(row.id, row.updated_at))
        return nullptr;
    std::shared_ptr<Model> made = make();
    made->setId(row.id);
    write(*made);
    Model* inserted = landing.context.insert(made);
    byID.insert(row.id, inserted);
    ++landing.result.applied;
    return nullptr;
}

// A table's objects by id, read the first time a row or a tombstone needs
// them: a round that brought nothing reads no table.
template <class Model> class ByID {
public:
    explicit ByID(const ModelContext& context) : m_context(context) {}
    QHash<QUuid, Model*>& operator*()
    {
        if (!m_objects)
            m_objects = localByID<Model>(m_context);
        return *m_objects;
    }
    QHash<QUuid, Model*>* operator->() { return &**this; }

private:
    const ModelContext& m_context;
    std::optional<QHash<QUuid, Model*>> m_objects;
};

// The ids of the batch's rows, wanted only beside deletion rows.
QSet<QUuid> rowIDs(const CloudRows::Batch& batch)
{
    QSet<QUuid> ids;
    if (batch.tombstones.isEmpty())
        return ids;
    batch.forEachRecordTable([&ids](const auto& rows) { addRowIDs(ids, rows); });
    return ids;
}

bool missesAny(const QStringList& merged, const QStringList& row)
{
    const QSet<QString> rowItems(row.begin(), row.end());
    return std::ranges::any_of(merged, [&rowItems](const QString& item) { return !rowItems.contains(item); });
}

} // namespace

bool isNewer(const QDateTime& row, const QDateTime& local)
{
    return millis(row) > millis(local);
}

QDateTime bumped(const QDateTime& updatedAt, const QDateTime& now)
{
    return std::max(now, updatedAt.addMSecs(1));
}

Applied apply(const CloudRows::Batch& batch, ModelContext& context, const QDateTime& now)
{
    Applied result;
    DeletionLog deletions(context);
    Landing landing{.context = context, .deletions = deletions, .result = result};

    ByID<Category> categories(context);
    for (const CloudRows::CategoryRow& row : batch.categories)
        land(
            landing, *categories, row,
            [&] {
                return ModelObject::make<Category>(row.name, int(row.hue_index), int(row.sort_index),
                                                   row.links_to_github ? Category::GitHubLinks::yes
                                                                       : Category::GitHubLinks::no);
            },
            [&](Category& category) { row.apply(category); });

    ByID<Project> projects(context);
    for (const CloudRows::ProjectRow& row : batch.projects)
        land(
            landing, *projects, row,
            [&] {
                return ModelObject::make<Project>(row.name, nullptr, Stage{}, QString(), row.created_at, std::nullopt,
                                                  QString());
            },
            [&](Project& project) { row.apply(project, *categories); });

    ByID<ProjectTask> tasks(context);
    for (const CloudRows::TaskRow& row : batch.tasks)
        land(
            landing, *tasks, row,
            [&] {
                return ModelObject::make<ProjectTask>(row.title, QString(), TaskColumn{}, Priority{}, NextKind{},
                                                      std::nullopt, row.created_at, row.sort_index);
            },
            [&](ProjectTask& task) { row.apply(task, *projects); });

    ByID<RemoteSource> remotes(context);
    for (const CloudRows::RemoteRow& row : batch.remotes) {
        RemoteSource* existing = remotes->value(row.id);
        const QStringList before = existing ? existing->importedIssueIDs() : QStringList();
        land(
            landing, *remotes, row,
            [&] { return ModelObject::make<RemoteSource>(row.owner, row.repo, row.node_id, Provider{}); },
            [&](RemoteSource& remote) { row.apply(remote, *projects); });
        if (!existing)
            continue;
        const QStringList merged = CloudRows::mergeLists(
            CloudRows::mergeLists(existing->importedIssueIDs(), before), row.imported_issue_ids);
        existing->setImportedIssueIDs(merged);
        if (missesAny(merged, row.imported_issue_ids))
            existing->setUpdatedAt(bumped(existing->updatedAt(), now));
    }

    ByID<ReviewRecord> reviews(context);
    for (const CloudRows::ReviewRow& row : batch.reviews) {
        ReviewRecord* existing = reviews->value(row.id);
        const QString head = existing ? existing->headRefOid() : QString();
        const QStringList readBefore = existing ? existing->readFileIDs() : QStringList();
        const std::optional<QDateTime> completedBefore = existing ? existing->completedAt() : std::nullopt;
        land(
            landing, *reviews, row,
            [&] { return ModelObject::make<ReviewRecord>(row.pull_request_node_id, row.head_ref_oid); },
            [&](ReviewRecord& review) { row.apply(review, *projects); });
        if (!existing || head != row.head_ref_oid)
            continue;
        const QStringList merged =
            CloudRows::mergeLists(CloudRows::mergeLists(existing->readFileIDs(), readBefore), row.read_file_ids);
        existing->setReadFileIDs(merged);
        const std::optional<QDateTime> completed = existing->completedAt()  ? existing->completedAt()
                                                   : completedBefore        ? completedBefore
                                                                            : row.completed_at;
        existing->setCompletedAt(completed);
        if (missesAny(merged, row.read_file_ids) || (!row.completed_at && completed))
            existing->setUpdatedAt(bumped(existing->updatedAt(), now));
    }

    ByID<PlannedDay> plannedDays(context);
    for (const CloudRows::PlannedDayRow& row : batch.plannedDays)
        land(
            landing, *plannedDays, row, [&] { return row.makeModel(*tasks); },
            [&](PlannedDay& planned) { row.apply(planned, *tasks); });

    ByID<TimeEntry> entries(context);
    for (const CloudRows::TimeEntryRow& row : batch.timeEntries)
        land(
            landing, *entries, row, [&] { return ModelObject::make<TimeEntry>(nullptr, QString(), row.created_at); },
            [&](TimeEntry& entry) { row.apply(entry, *projects); });

    ByID<TimeSession> sessions(context);
    for (const CloudRows::TimeSessionRow& row : batch.timeSessions) {
        // A clock still running somewhere is shown as such, never written here.
        if (!row.ended_at)
            continue;
        land(
            landing, *sessions, row, [&] { return ModelObject::make<TimeSession>(row.started_at, row.ended_at); },
            [&](TimeSession& session) { row.apply(session, *entries); });
    }

    // Children that named a parent this batch or an earlier one brought.
    AwaitedParents::link(context);

    Burial burial(context, deletions, batch.tombstones, rowIDs(batch), now, result);
    const auto bury = [&](auto& byID, const CloudRows::TombstoneRow& row) {
        Syncable* object = byID.take(row.record_id);
        if (!object || !object->isDeleted())
            burial.bury(object, row.record_id, row.deleted_at);
    };
    for (const CloudRows::TombstoneRow& row : batch.tombstones) {
        const QString& table = row.table_name;
        if (table == QLatin1String(CloudRows::CategoryRow::table))
            bury(*categories, row);
        else if (table == QLatin1String(CloudRows::ProjectRow::table))
            bury(*projects, row);
        else if (table == QLatin1String(CloudRows::TaskRow::table))
            bury(*tasks, row);
        else if (table == QLatin1String(CloudRows::RemoteRow::table))
            bury(*remotes, row);
        else if (table == QLatin1String(CloudRows::ReviewRow::table))
            bury(*reviews, row);
        else if (table == QLatin1String(CloudRows::PlannedDayRow::table))
            bury(*plannedDays, row);
        else if (table == QLatin1String(CloudRows::TimeEntryRow::table))
            bury(*entries, row);
        else if (table == QLatin1String(CloudRows::TimeSessionRow::table))
            bury(*sessions, row);
    }
    // Rows that name as their parent a record deleted here and not sent yet.
    const QHash<QUuid, QDateTime> deletedHere = deletions.entries();
    for (auto it = deletedHere.cbegin(); it != deletedHere.cend(); ++it)
        burial.bury(nullptr, it.key(), it.value());
    return result;
}

} // namespace CloudStore
