#include "cloud/push.h"

#include "cloud/attachment_transfer.h"
#include "cloud/in_slices.h"
#include "cloud/object_slices.h"
#include "cloud/objects_on_pool.h"
#include "cloud/row_push.h"
#include "cloud/run_in_turn.h"
#include "model/category.h"
#include "model/id_lookup.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "model/task_attachments.h"
#include "model/task_file.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "model/tombstone.h"
#include "platform/background_work.h"
#include "platform/log.h"
#include "platform/steady_time.h"
#include "platform/step_recipe.h"
#include "platform/store/model_context.h"
#include "platform/store/store_request.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

namespace CloudStore {
namespace {

struct PushState {
    Pushed pushed;
    QList<Tombstone*> log;
    QList<RefusedRecord> refused;
};

// Adds a step's sent rows to the count, or ends the push with its failure.
Done<qint64> counted(const std::shared_ptr<PushState>& state, StepEnd end)
{
    return [state, end = std::move(end)](std::expected<qint64, SyncError> sent) {
        if (!sent)
            return end(sent.error());
        state->pushed.rows += *sent;
        end(std::nullopt);
    };
}

// `counted`, noting the records the account refused.
Done<Stamped> countedWithRefusals(const std::shared_ptr<PushState>& state, StepEnd end)
{
    return [state, counting = counted(state, std::move(end))](std::expected<Stamped, SyncError> sent) {
        if (!sent)
            return counting(std::unexpected(std::move(sent.error())));
        state->refused += sent->refused;
        counting(sent->rows);
    };
}

// `countedWithRefusals`, noting when the backend answered the write of the
// table's rows and the receipts it stamped on them.
template <class Row> Done<Stamped> written(const std::shared_ptr<PushState>& state, StepEnd end)
{
    return [state, counting = countedWithRefusals(state, std::move(end))](std::expected<Stamped, SyncError> sent) {
        if (!sent)
            return counting(std::move(sent));
        if (sent->rows > 0) {
            const QString table = QString::fromLatin1(Row::table);
            state->pushed.answeredAt.insert(table, SteadyTime::now());
            if (sent->receipts)
                state->pushed.receipts.insert(table, *sent->receipts);
        }
        counting(std::move(sent));
    };
}

// Whether a record changed, or a setting chosen, at `updatedAt` is still to
// be sent. The stamp and the push's start are taken to the millisecond, so a
// change saved in the millisecond the last push started, after that push had
// read it, carries that very time: it goes out again rather than never.
bool stillToPush(const QDateTime& updatedAt, const PushFrom& from)
{
    return !from.since || updatedAt >= *from.since;
}

// When the account's copy of each row the pull read changed, to the
// millisecond, by id; the last read of an id is the account's. A row the
// pull read whole says so itself; one it read as a version alone (in
// `from.pulled.held`) was read only because this computer held that version.
template <class Row> QHash<QUuid, qint64> heldByAccount(const QList<Row>& pulled, const PushFrom& from)
{
    QHash<QUuid, qint64> held = from.pulled.held.value(QString::fromLatin1(Row::table));
    held.reserve(held.size() + pulled.size());
    for (const Row& row : pulled)
        held.insert(row.id, row.updated_at.toMSecsSinceEpoch());
    return held;
}

// Hands `heldByAccount` to `then` while `guard` lives, made on the pool
// when the pull read many rows of the table: a first sync's are the whole
// account's, and the versions of them all would hold the interface thread.
template <class Row>
void withHeldByAccount(const QList<Row>& pulled, const PushFrom& from, const QPointer<const QObject>& guard,
                       std::function<void(const std::shared_ptr<QHash<QUuid, qint64>>&)> then)
{
    if (pulled.size() + from.pulled.held.value(QString::fromLatin1(Row::table)).size() <= objectsPerSlice)
        return then(std::make_shared<QHash<QUuid, qint64>>(heldByAccount(pulled, from)));
    runInBackground(
        QCoreApplication::instance(), [pulled, from] { return heldByAccount(pulled, from); },
        [guard, then = std::move(then)](QHash<QUuid, qint64> held) {
            if (guard)
                then(std::make_shared<QHash<QUuid, qint64>>(std::move(held)));
        },
        PoolPriority::userInitiated);
}

// Whether the account holds the version of `object` that is here: a copy
// of the same time is the same change, whatever text this computer derives
// for it meanwhile.
template <class Model> bool holds(const QHash<QUuid, qint64>& account, const Model& object)
{
    const auto held = account.constFind(object.id());
    return held != account.cend() && *held == object.updatedAt().toMSecsSinceEpoch();
}

// The rows of the objects still to send, leaving out those the account holds
// in this version: an object just written from a pulled row is the account's
// copy, not a change made here, and sending it back would only rewrite the
// account (and, on a first sync from the account, the whole bench), or put
// another computer's record back with this computer's stale view of it.
template <class Model, class Row>
void appendRowsToSend(QList<Row>& rows, const QList<Model*>& objects, const QHash<QUuid, qint64>& held,
                      const PushFrom& from)
{
    for (const Model* object : objects) {
        // A record the account holds an older copy of goes again whatever its
        // time: a push from elsewhere wrote that copy over this newer one.
        if (!stillToPush(object->updatedAt(), from) && !from.behind.contains(object->id()))
            continue;
        if (!holds(held, *object))
            rows.append(Row::of(*object, from.user));
    }
}

// Hands the objects of the type that may still be sent to `each` a slice at
// a time, on turns of the event loop of their own, then ends the step: a
// whole table of a large bench read and made rows of in one go holds the
// interface thread for longer than a frame.
template <class Model>
void eachSlice(const ModelContext& bench, const PushFrom& from, const QPointer<const QObject>& guard,
               std::function<void(const QList<Model*>&)> each, StepEnd end)
{
    auto candidates = std::make_shared<ObjectSlices<Model>>(bench, from.since, from.behind);
    auto failure = std::make_shared<std::optional<StoreError>>();
    inSlices(
        [candidates, failure, each = std::move(each)] {
            const auto slice = candidates->next();
            if (!slice)
                *failure = slice.error();
            if (!slice || !*slice)
                return More::no;
            each(**slice);
            return More::yes;
        },
        guard, [failure, end = std::move(end)] { end(*failure ? std::optional(SyncError{**failure}) : std::nullopt); });
}

// One table's changed rows sent, as a recipe of named steps: the objects
// still to send made into rows, then those rows written. Every object goes
// when nothing was pushed before, and made into rows here a large bench's
// would hold the interface thread for long: those are made on the pool, from
// the files. Otherwise the rows are made here, a slice at a time.
template <class Model, class Row> class TablePush : public StepRecipe<TablePush<Model, Row>> {
public:
    void makeRows()
    {
        if (const auto files =
                m_from.since ? std::nullopt : m_bench.readerConfigurations(Model::entityDescription().name()))
            return readOnPool(*files);
        readHere();
    }

private:
    friend class StepRecipe<TablePush>;
    using Held = std::shared_ptr<QHash<QUuid, qint64>>;
    // The rows, and the versions they send, made on the pool.
    struct Made {
        QList<Row> rows;
        RowVersions versions;
    };

    TablePush(Handle store, ModelContext& bench, PushFrom from, QList<Row> pulled, const QObject* context,
              std::shared_ptr<PushState> state, StepEnd end)
        : StepRecipe<TablePush>(context), m_store(std::move(store)), m_bench(bench), m_from(std::move(from)),
          m_pulled(std::move(pulled)), m_state(std::move(state)), m_end(std::move(end))
    {}

    // The objects as the files hold them (`objectsOnPool`). An object the
    // user changed, deleted or left unsaved while the rows were read may be
    // among them in an older version, or missing: its row is made here at the
    // end, from the object as it is then, and none when it is gone.
    void readOnPool(const QList<StoreConfiguration>& files)
    {
        noteWaiting();
        m_watch = QObject::connect(&m_bench, &ModelContext::changed, this->context(),
                                   [&bench = m_bench, touched = m_touched] { note(*touched, bench.touchedObjects()); });
        // The account's versions are looked up on the pool too, and freed
        // there with the job: a first sync's pull holds every row of the table.
        auto held = std::make_shared<std::optional<QHash<QUuid, qint64>>>();
        const auto make = [held, pulled = m_pulled, from = m_from](Made& made, const QList<Model*>& objects) {
            if (!*held)
                *held = heldByAccount(pulled, from);
            const qsizetype before = made.rows.size();
            appendRowsToSend(made.rows, objects, **held, from);
            noteVersions(made.versions, made.rows, before);
        };
        objectsOnPool<Model, Made>(files, make, this->context(), this->next(&TablePush::madeOnPool));
    }
    // Where the files cannot be read on the pool, the table is read here.
    void madeOnPool(std::expected<Made, StoreError> made)
    {
        QObject::disconnect(m_watch);
        if (!made) {
            qCWarning(lcCloud, "Reading %s for the push on the pool failed (%s); reading it here", Row::table,
                      qPrintable(made.error().message()));
            return readHere();
        }
        const QString table = QString::fromLatin1(Row::table);
        *m_rows = std::move(made->rows);
        m_state->pushed.versions.insert(table, made->versions.value(table));
        send(rowsOfTouched());
    }
    template <typename Objects> static void note(QSet<QUuid>& touched, const Objects& objects)
    {
        for (const ModelObject* object : objects)
            if (&object->entity() == &Model::entityDescription())
                touched.insert(static_cast<const Model*>(object)->id());
    }
    void noteWaiting()
    {
        note(*m_touched, m_bench.insertedObjects());
        note(*m_touched, m_bench.changedObjects());
        note(*m_touched, m_bench.deletedObjects());
        note(*m_touched, m_bench.objectsToAnnounce());
    }
    // What the user touched while the pool made the rows goes as it is now,
    // or not at all.
    std::optional<SyncError> rowsOfTouched()
    {
        noteWaiting();
        if (m_touched->isEmpty())
            return std::nullopt;
        const QSet<QUuid>& touched = *m_touched;
        m_rows->removeIf([&touched](const Row& row) { return touched.contains(row.id); });
        QHash<QUuid, qint64>& versions = m_state->pushed.versions[QString::fromLatin1(Row::table)];
        for (const QUuid& id : touched)
            versions.remove(id);
        const auto now = fetchWithAnyId<Model>(QStringLiteral("id"), touched.values(), m_bench);
        if (!now)
            return SyncError{now.error()};
        const qsizetype before = m_rows->size();
        appendRowsToSend(*m_rows, *now, heldByAccount(m_pulled, m_from), m_from);
        noteVersions(m_state->pushed.versions, *m_rows, before);
        return std::nullopt;
    }

    void readHere() { withHeldByAccount(m_pulled, m_from, this->context(), this->next(&TablePush::readSlices)); }
    void readSlices(const Held& held)
    {
        m_held = held;
        // Each slice notes the versions of its own rows: a whole table's at
        // the end would hold the interface thread for as long.
        eachSlice<Model>(
            m_bench, m_from, this->context(),
            [rows = m_rows, held, from = m_from, state = m_state](const QList<Model*>& objects) {
                const qsizetype before = rows->size();
                appendRowsToSend(*rows, objects, *held, from);
                noteVersions(state->pushed.versions, *rows, before);
            },
            this->next(&TablePush::slicesRead));
    }
    void slicesRead(std::optional<SyncError> failure)
    {
        dropInBackground(std::exchange(*m_held, {}));
        send(std::move(failure));
    }

    void send(std::optional<SyncError> failure)
    {
        if (failure)
            return m_end(std::move(failure));
        upsertRows(m_store, *m_rows, QString::fromLatin1(Row::table), m_from.token, this->context(), Receipts::ask,
                   written<Row>(m_state, std::move(m_end)));
        // The body is written from a copy; a large table's rows freed here
        // would hold the interface thread.
        dropInBackground(std::exchange(*m_rows, {}));
    }

    Handle m_store;
    ModelContext& m_bench;
    PushFrom m_from;
    QList<Row> m_pulled;
    std::shared_ptr<PushState> m_state;
    StepEnd m_end;
    std::shared_ptr<QList<Row>> m_rows = std::make_shared<QList<Row>>();
    Held m_held;
    std::shared_ptr<QSet<QUuid>> m_touched = std::make_shared<QSet<QUuid>>();
    QMetaObject::Connection m_watch;
};

template <class Model, class Row>
Step changedRows(const Handle& store, ModelContext& bench, const PushFrom& from, const QList<Row>& pulled,
                 const QPointer<const QObject>& guard, const std::shared_ptr<PushState>& state)
{
    return [&bench, store, from, pulled, guard, state](StepEnd end) {
        (void)TablePush<Model, Row>::begin(&TablePush<Model, Row>::makeRows, store, bench, from, pulled, guard.data(),
                                           state, std::move(end));
    };
}

// The changed attachments within the bucket's limit, as a recipe of named
// steps: the files chosen a slice at a time, then, one after another, each
// file this computer has sent up and its row kept only once it is stored, a
// row whose file is elsewhere going alone, and last the rows written.
class FilesPush : public StepRecipe<FilesPush> {
public:
    void choose()
    {
        // Every slice's files are taken before `chosen` ends the walk, which
        // holds the recipe meanwhile.
        eachSlice<TaskFile>(
            m_bench, m_from, context(), [this](const QList<TaskFile*>& files) { take(files); },
            next(&FilesPush::chosen));
    }

private:
    friend StepRecipe;
    using FileRow = CloudRows::TaskFileRow;

    FilesPush(Handle store, ModelContext& bench, PushFrom from, const QObject* context,
              std::shared_ptr<PushState> state, StepEnd end)
        : StepRecipe(context), m_store(std::move(store)), m_bench(bench), m_from(std::move(from)),
          m_held(heldByAccount(m_from.pulled.files, m_from)), m_state(std::move(state)), m_end(std::move(end))
    {}

    void take(const QList<TaskFile*>& files)
    {
        for (TaskFile* file : files) {
            if (!stillToPush(file->updatedAt(), m_from) || file->bytes() > largestAttachment)
                continue;
            if (holds(m_held, *file))
                continue;
            const FileRow row = FileRow::of(*file, m_from.user);
            const auto place = TaskAttachments::location(*file);
            if (!place || !QFileInfo::exists(*place)) {
                m_rows->append(row);
                continue;
            }
            m_sends.append(uploading(*file, row));
        }
    }
    // Runs after the recipe's own steps, in turn with the others.
    Step uploading(const TaskFile& file, const FileRow& row) const
    {
        return [store = m_store, file = &file, user = m_from.user, token = m_from.token,
                guard = QPointer<const QObject>(context()), rows = m_rows, row](StepEnd uploaded) {
            upload(store, *file, user, token, guard, [rows, row, uploaded](std::expected<bool, SyncError> stored) {
                if (!stored)
                    return uploaded(stored.error());
                if (*stored)
                    rows->append(row);
                uploaded(std::nullopt);
            });
        };
    }
    Step writingRows() const
    {
        return [store = m_store, token = m_from.token, guard = QPointer<const QObject>(context()), rows = m_rows,
                state = m_state](StepEnd sent) {
            noteVersions(state->pushed.versions, *rows);
            upsertRows(store, *rows, QString::fromLatin1(FileRow::table), token, guard, Receipts::ask,
                       written<FileRow>(state, std::move(sent)));
        };
    }
    void chosen(std::optional<SyncError> failure)
    {
        if (failure)
            return m_end(std::move(failure));
        m_sends.append(writingRows());
        runInTurn(std::move(m_sends), context(), std::move(m_end));
    }

    Handle m_store;
    ModelContext& m_bench;
    PushFrom m_from;
    QHash<QUuid, qint64> m_held;
    std::shared_ptr<PushState> m_state;
    StepEnd m_end;
    std::shared_ptr<QList<FileRow>> m_rows = std::make_shared<QList<FileRow>>();
    QList<Step> m_sends;
};

Step changedFiles(const Handle& store, ModelContext& bench, const PushFrom& from, const QPointer<const QObject>& guard,
                  const std::shared_ptr<PushState>& state)
{
    return [&bench, store, from, guard, state](StepEnd end) {
        (void)FilesPush::begin(&FilesPush::choose, store, bench, from, guard.data(), state, std::move(end));
    };
}

bool sendsSettings(const PushFrom& from)
{
    if (!from.policy || !from.policy->chosenAt)
        return false;
    const QDateTime& chosen = *from.policy->chosenAt;
    return stillToPush(chosen, from) && (!from.pulled.settings || chosen > from.pulled.settings->updated_at);
}

} // namespace

void push(const Handle& store, ModelContext& bench, const PushFrom& from, const QObject* context, Done<Pushed> done)
{
    using namespace CloudRows;
    auto state = std::make_shared<PushState>();
    const QPointer<const QObject> guard(context);
    const Batch& pulled = from.pulled.batch;
    QList<Step> steps{changedRows<Category>(store, bench, from, pulled.categories, guard, state),
                      changedRows<Project>(store, bench, from, pulled.projects, guard, state),
                      changedRows<ProjectTask>(store, bench, from, pulled.tasks, guard, state),
                      changedRows<RemoteSource>(store, bench, from, pulled.remotes, guard, state),
                      changedRows<PlannedDay>(store, bench, from, pulled.plannedDays, guard, state),
                      changedRows<ReviewRecord>(store, bench, from, pulled.reviews, guard, state),
                      changedRows<TimeEntry>(store, bench, from, pulled.timeEntries, guard, state),
                      changedRows<TimeSession>(store, bench, from, pulled.timeSessions, guard, state),
                      changedFiles(store, bench, from, guard, state)};
    if (sendsSettings(from)) {
        const SettingsRow row{.user_id = from.user,
                              .merge_method = from.policy->mergeMethod,
                              .cooling_hours = from.policy->coolingHours,
                              .branch_prefix = from.policy->branchPrefix,
                              .updated_at = *from.policy->chosenAt};
        steps.append([=](StepEnd end) {
            upsertRows(store, QList{row}, QString::fromLatin1(SettingsRow::table), from.token, guard,
                       counted(state, std::move(end)));
        });
    }
    // The deletion log goes whole, then the rows it names, table by table.
    steps.append([=, &bench](StepEnd end) {
        const auto log = bench.fetch<Tombstone>(StoreRequest{});
        if (!log)
            return end(SyncError{log.error()});
        state->log = *log;
        QList<TombstoneRow> rows;
        QMap<QString, QList<QUuid>> byTable;
        for (const Tombstone* tombstone : *log) {
            rows.append(TombstoneRow{.user_id = from.user,
                                     .table_name = tombstone->table(),
                                     .record_id = tombstone->recordID(),
                                     .deleted_at = tombstone->deletedAt()});
            byTable[tombstone->table()].append(tombstone->recordID());
        }
        QList<Step> deletions{[=](StepEnd sent) {
            upsertRows(store, rows, QString::fromLatin1(TombstoneRow::table), from.token, guard, Receipts::skip,
                       countedWithRefusals(state, std::move(sent)));
        }};
        for (auto it = byTable.cbegin(); it != byTable.cend(); ++it) {
            // An attachment's file leaves the bucket before its row.
            if (it.key() == QLatin1String(TaskFileRow::table))
                deletions.append([=, ids = it.value()](StepEnd deleted) {
                    deleteStoredFiles(store, ids, from.user, from.token, guard, endingStep<void>(std::move(deleted)));
                });
            deletions.append([=, table = it.key(), ids = it.value()](StepEnd deleted) {
                deleteRemote(store, ids, table, QStringLiteral("id"), from.token, guard,
                             endingStep<void>(std::move(deleted)));
            });
        }
        if (!from.revived.isEmpty())
            deletions.append([=](StepEnd deleted) {
                deleteRemote(store, from.revived, QString::fromLatin1(TombstoneRow::table), QStringLiteral("record_id"),
                             from.token, guard, endingStep<void>(std::move(deleted)));
            });
        runInTurn(std::move(deletions), guard, std::move(end));
    });
    runInTurn(std::move(steps), context, [state, &bench, done = std::move(done)](std::optional<SyncError> failure) {
        if (failure)
            return done(std::unexpected(std::move(*failure)));
        // What the account refused is told; the log stays, to be sent again.
        if (const QList<RefusedRecord>& refused = state->refused; !refused.isEmpty())
            return done(std::unexpected(SyncError{Problem::refusedRecords(
                refused.first().table, refused.first().id.toString(QUuid::WithoutBraces), refused.size())}));
        // A restore while the push waited may have taken a record back already.
        for (Tombstone* tombstone : state->log)
            if (!tombstone->isDeleted())
                bench.remove(tombstone);
        done(state->pushed);
    });
}

} // namespace CloudStore
