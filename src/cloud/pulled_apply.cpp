#include "cloud/pulled_apply.h"

#include "cloud/awaited_parents.h"
#include "cloud/burial.h"
#include "cloud/deletion_log.h"
#include "cloud/object_slices.h"
#include "model/category.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/calendar.h"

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

} // namespace

// A table's objects by id, read a slice at a time the first time a row or a
// tombstone needs them: a round that brought nothing reads no table. An
// object deleted since it was read counts as not here. Outside the unnamed
// namespace, as the members of `PulledApply::State`, which the header names,
// are of its kind.
template <class Model> class ByID {
public:
    explicit ByID(const ModelContext& context) : m_context(context) {}
    // Reads one slice more of the table; whether every object is in.
    bool read()
    {
        if (m_whole)
            return true;
        if (!m_reading)
            m_reading.emplace(m_context);
        const auto slice = m_reading->next();
        // A table that cannot be read is taken as it was read so far.
        if (!slice || !*slice) {
            m_whole = true;
            m_reading.reset();
            return true;
        }
        for (Model* object : **slice)
            if (!m_objects.contains(object->id()))
                m_objects.insert(object->id(), object);
        return false;
    }
    // Forgets the object, deleted since it was read.
    void forget(const Syncable& deleted)
    {
        if (const auto found = m_objects.constFind(deleted.id()); found != m_objects.cend() && *found == &deleted)
            m_objects.erase(found);
    }
    QHash<QUuid, Model*>& operator*() { return m_objects; }
    QHash<QUuid, Model*>* operator->() { return &m_objects; }

private:
    const ModelContext& m_context;
    std::optional<ObjectSlices<Model>> m_reading;
    bool m_whole = false;
    QHash<QUuid, Model*> m_objects;
};

namespace {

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

namespace {

// What one call of a table's landing did.
enum class Landed {
    nothing, // the table has no rows left
    some,    // a slice of its rows, or of the objects they go into, with more left
    last,    // its last slice of rows
};

// Lands the next slice of `rows` with `one`, once each table in `maps` is
// read whole, a slice of reading a call.
template <class Row, class One, class... Maps>
Landed landSlice(const QList<Row>& rows, qsizetype& at, Landing& landing, const One& one, Maps&... maps)
{
    if (at >= rows.size())
        return Landed::nothing;
    if (!(maps.read() && ...))
        return Landed::some;
    for (const qsizetype end = std::min(rows.size(), at + rowsPerSlice); at < end; ++at)
        one(landing, rows.at(at));
    return at < rows.size() ? Landed::some : Landed::last;
}

} // namespace

struct PulledApply::State {
    CloudRows::Batch batch;
    ModelContext& context;
    QDateTime now;
    // This computer's, made once: made anew for each planned day, it held a
    // first sync's slices of them two or three times as long.
    Calendar calendar = Calendar::current();
    Applied result;
    ByID<Category> categories{context};
    ByID<Project> projects{context};
    ByID<ProjectTask> tasks{context};
    ByID<RemoteSource> remotes{context};
    ByID<ReviewRecord> reviews{context};
    ByID<PlannedDay> plannedDays{context};
    ByID<TimeEntry> entries{context};
    ByID<TimeSession> sessions{context};
    // The table that lands next, in the order parents before children, and
    // its next row.
    int table = 0;
    qsizetype at = 0;

    // Between two slices the user may delete objects the maps hold; the
    // context names every object touched in a turn.
    QMetaObject::Connection watch;
    void forgetDeleted(const QSet<ModelObject*>& touched);

    Landed landTable(Landing& landing);
    // Reads, a slice a call, the tables the batch's tombstones name; whether
    // every one is read.
    bool readNamedTables();
    void bury(DeletionLog& deletions);
    // Links the children that named a parent this batch or an earlier one
    // brought, and buries the batch's tombstones.
    void finish(DeletionLog& deletions)
    {
        AwaitedParents::link(context);
        bury(deletions);
    }
};

Landed PulledApply::State::landTable(Landing& landing)
{
    switch (table) {
    case 0:
        return landSlice(batch.categories, at, landing, [&](Landing& l, const CloudRows::CategoryRow& row) {
            land(
                l, *categories, row,
                [&] {
                    return ModelObject::make<Category>(row.name, int(row.hue_index), int(row.sort_index),
                                                       row.links_to_github ? Category::GitHubLinks::yes
                                                                           : Category::GitHubLinks::no);
                },
                [&](Category& category) { row.apply(category); });
        }, categories);
    case 1:
        return landSlice(batch.projects, at, landing, [&](Landing& l, const CloudRows::ProjectRow& row) {
            land(
                l, *projects, row,
                [&] {
                    return ModelObject::make<Project>(row.name, nullptr, Stage{}, QString(), row.created_at,
                                                      std::nullopt, QString());
                },
                [&](Project& project) { row.apply(project, *categories); });
        }, projects, categories);
    case 2:
        return landSlice(batch.tasks, at, landing, [&](Landing& l, const CloudRows::TaskRow& row) {
            land(
                l, *tasks, row,
                [&] {
                    return ModelObject::make<ProjectTask>(row.title, QString(), TaskColumn{}, Priority{}, NextKind{},
                                                          std::nullopt, row.created_at, row.sort_index);
                },
                [&](ProjectTask& task) { row.apply(task, *projects); });
        }, tasks, projects);
    case 3:
        return landSlice(batch.remotes, at, landing, [&](Landing& l, const CloudRows::RemoteRow& row) {
            RemoteSource* existing = remotes->value(row.id);
            const QStringList before = existing ? existing->importedIssueIDs() : QStringList();
            land(
                l, *remotes, row,
                [&] { return ModelObject::make<RemoteSource>(row.owner, row.repo, row.node_id, Provider{}); },
                [&](RemoteSource& remote) { row.apply(remote, *projects); });
            if (!existing)
                return;
            const QStringList merged = CloudRows::mergeLists(
                CloudRows::mergeLists(existing->importedIssueIDs(), before), row.imported_issue_ids);
            existing->setImportedIssueIDs(merged);
            if (missesAny(merged, row.imported_issue_ids))
                existing->setUpdatedAt(bumped(existing->updatedAt(), now));
        }, remotes, projects);
    case 4:
        return landSlice(batch.reviews, at, landing, [&](Landing& l, const CloudRows::ReviewRow& row) {
            ReviewRecord* existing = reviews->value(row.id);
            const QString head = existing ? existing->headRefOid() : QString();
            const QStringList readBefore = existing ? existing->readFileIDs() : QStringList();
            const std::optional<QDateTime> completedBefore = existing ? existing->completedAt() : std::nullopt;
            land(
                l, *reviews, row,
                [&] { return ModelObject::make<ReviewRecord>(row.pull_request_node_id, row.head_ref_oid); },
                [&](ReviewRecord& review) { row.apply(review, *projects); });
            if (!existing || head != row.head_ref_oid)
                return;
            const QStringList merged =
                CloudRows::mergeLists(CloudRows::mergeLists(existing->readFileIDs(), readBefore), row.read_file_ids);
            existing->setReadFileIDs(merged);
            const std::optional<QDateTime> completed = existing->completedAt() ? existing->completedAt()
                                                       : completedBefore       ? completedBefore
                                                                               : row.completed_at;
            existing->setCompletedAt(completed);
            if (missesAny(merged, row.read_file_ids) || (!row.completed_at && completed))
                existing->setUpdatedAt(bumped(existing->updatedAt(), now));
        }, reviews, projects);
    case 5:
        return landSlice(batch.plannedDays, at, landing, [&](Landing& l, const CloudRows::PlannedDayRow& row) {
            land(
                l, *plannedDays, row, [&] { return row.makeModel(*tasks, calendar); },
                [&](PlannedDay& planned) { row.apply(planned, *tasks); });
        }, plannedDays, tasks);
    case 6:
        return landSlice(batch.timeEntries, at, landing, [&](Landing& l, const CloudRows::TimeEntryRow& row) {
            land(
                l, *entries, row, [&] { return ModelObject::make<TimeEntry>(nullptr, QString(), row.created_at); },
                [&](TimeEntry& entry) { row.apply(entry, *projects); });
        }, entries, projects);
    case 7:
        return landSlice(batch.timeSessions, at, landing, [&](Landing& l, const CloudRows::TimeSessionRow& row) {
            // A clock still running somewhere is shown as such, never written here.
            if (!row.ended_at)
                return;
            land(
                l, *sessions, row,
                [&] { return ModelObject::make<TimeSession>(row.started_at, row.ended_at); },
                [&](TimeSession& session) { row.apply(session, *entries); });
        }, sessions, entries);
    }
    return Landed::nothing;
}

// Calls `each` with the map of the table a tombstone row names, if any.
template <class State, class F> void withNamedTable(State& state, const QString& table, const F& each)
{
    if (table == QLatin1String(CloudRows::CategoryRow::table))
        each(state.categories);
    else if (table == QLatin1String(CloudRows::ProjectRow::table))
        each(state.projects);
    else if (table == QLatin1String(CloudRows::TaskRow::table))
        each(state.tasks);
    else if (table == QLatin1String(CloudRows::RemoteRow::table))
        each(state.remotes);
    else if (table == QLatin1String(CloudRows::ReviewRow::table))
        each(state.reviews);
    else if (table == QLatin1String(CloudRows::PlannedDayRow::table))
        each(state.plannedDays);
    else if (table == QLatin1String(CloudRows::TimeEntryRow::table))
        each(state.entries);
    else if (table == QLatin1String(CloudRows::TimeSessionRow::table))
        each(state.sessions);
}

void PulledApply::State::forgetDeleted(const QSet<ModelObject*>& touched)
{
    for (ModelObject* object : touched)
        if (!object->isDeleted())
            continue;
        else if (auto* synced = dynamic_cast<Syncable*>(object))
            withNamedTable(*this, synced->syncTableName(), [synced](auto& byID) { byID.forget(*synced); });
}

bool PulledApply::State::readNamedTables()
{
    for (const CloudRows::TombstoneRow& row : batch.tombstones) {
        bool whole = true;
        withNamedTable(*this, row.table_name, [&whole](auto& byID) { whole = byID.read(); });
        if (!whole)
            return false;
    }
    return true;
}

void PulledApply::State::bury(DeletionLog& deletions)
{
    Burial burial(context, deletions, batch.tombstones, rowIDs(batch), now, result);
    for (const CloudRows::TombstoneRow& row : batch.tombstones)
        withNamedTable(*this, row.table_name, [&](auto& byID) {
            Syncable* object = byID->take(row.record_id);
            if (!object || !object->isDeleted())
                burial.bury(object, row.record_id, row.deleted_at);
        });
    // Rows that name as their parent a record deleted here and not sent yet.
    const QHash<QUuid, QDateTime> deletedHere = deletions.entries();
    for (auto it = deletedHere.cbegin(); it != deletedHere.cend(); ++it)
        burial.bury(nullptr, it.key(), it.value());
}

PulledApply::PulledApply(const CloudRows::Batch& batch, ModelContext& context, const QDateTime& now)
    : m_state(new State{.batch = batch, .context = context, .now = now})
{
    State* state = m_state.get();
    state->watch = QObject::connect(&context, &ModelContext::changed, &context,
                                    [state] { state->forgetDeleted(state->context.touchedObjects()); });
}

PulledApply::~PulledApply()
{
    QObject::disconnect(m_state->watch);
}

More PulledApply::next()
{
    State& state = *m_state;
    // Deleted in this turn, or in one whose changes are not announced yet.
    state.forgetDeleted(state.context.objectsToAnnounce());
    // Read afresh each slice: a deletion saved since the last one keeps its
    // record from being made again by an older row.
    DeletionLog deletions(state.context);
    Landing landing{.context = state.context, .deletions = deletions, .result = state.result};
    for (; state.table < 8; ++state.table, state.at = 0)
        switch (state.landTable(landing)) {
        case Landed::nothing:
            continue;
        case Landed::some:
            return More::yes;
        case Landed::last:
            ++state.table;
            state.at = 0;
            return More::yes;
        }
    if (!state.readNamedTables())
        return More::yes;
    state.finish(deletions);
    return More::no;
}

void PulledApply::all()
{
    State& state = *m_state;
    DeletionLog deletions(state.context);
    Landing landing{.context = state.context, .deletions = deletions, .result = state.result};
    for (; state.table < 8; ++state.table, state.at = 0)
        while (state.landTable(landing) == Landed::some)
            ;
    while (!state.readNamedTables())
        ;
    state.finish(deletions);
}

const Applied& PulledApply::result() const
{
    return m_state->result;
}

Applied apply(const CloudRows::Batch& batch, ModelContext& context, const QDateTime& now)
{
    PulledApply applying(batch, context, now);
    applying.all();
    return applying.result();
}

} // namespace CloudStore
