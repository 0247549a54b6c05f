#include "model/project_figures.h"

#include "model/project.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/log.h"
#include "platform/store/model_context.h"
#include "platform/store/sqlite_database.h"
#include "platform/store/store_value.h"

#include <QSet>

#include <expected>
#include <optional>

namespace {

using namespace Qt::StringLiterals;

struct StoredTime {
    qint64 milliseconds = 0;
    QDateTime latestEnd;
};

const QString entryName = u"TimeEntry"_s;
const QString sessionName = u"TimeSession"_s;

// The project a stored row belongs to as saved, when it belongs to one.
std::expected<void, StoreError> addStoredProject(const ModelContext& context, const QString& sql, qint64 row,
                                                 QSet<qint64>& projects)
{
    return context.readStored(entryName, sql, {QVariant(row)},
                              [&](const SqliteStatement& found) { projects.insert(found.columnInt64(0)); });
}

// Row numbers of the projects whose saved sessions no longer tell their time:
// those an unsaved entry or session belongs to, now or as saved.
std::expected<QSet<qint64>, StoreError> unsettledProjects(const ModelContext& context)
{
    static const QString storedEntryProject = u"SELECT \"project\" FROM \"TimeEntry\" "
                                              u"WHERE rowid = ?1 AND \"project\" IS NOT NULL"_s;
    static const QString storedSessionProject =
        u"SELECT e.\"project\" FROM \"TimeSession\" s JOIN \"TimeEntry\" e ON e.rowid = s.\"entry\" "
        u"WHERE s.rowid = ?1 AND e.\"project\" IS NOT NULL"_s;
    QSet<qint64> projects;
    for (const QList<ModelObject*>& pending :
         {context.insertedObjects(), context.changedObjects(), context.deletedObjects()}) {
        for (ModelObject* object : pending) {
            const TimeEntry* entry = nullptr;
            const QString* storedProject = nullptr;
            if (&object->entity() == &TimeEntry::entityDescription()) {
                entry = static_cast<const TimeEntry*>(object);
                storedProject = &storedEntryProject;
            } else if (&object->entity() == &TimeSession::entityDescription()) {
                entry = static_cast<const TimeSession*>(object)->entry();
                storedProject = &storedSessionProject;
            } else {
                continue;
            }
            if (entry && entry->project())
                projects.insert(entry->project()->persistentId());
            if (object->persistentId() != 0)
                if (auto added = addStoredProject(context, *storedProject, object->persistentId(), projects); !added)
                    return std::unexpected(added.error());
        }
    }
    return projects;
}

// Every saved session summed per project it belongs to through its entry.
std::expected<QHash<qint64, StoredTime>, StoreError> storedTimes(const ModelContext& context, const QDateTime& now)
{
    static const QString sql =
        u"SELECT e.\"project\", sum(max(coalesce(s.\"end\", ?1) - s.\"start\", 0)), max(coalesce(s.\"end\", ?1)) "
        u"FROM \"TimeSession\" s CROSS JOIN \"TimeEntry\" e ON e.rowid = s.\"entry\" "
        u"WHERE e.\"project\" IS NOT NULL GROUP BY e.\"project\""_s;
    QHash<qint64, StoredTime> times;
    auto read =
        context.readStored(sessionName, sql, {StoreValue<QDateTime>::write(now)}, [&](const SqliteStatement& row) {
            times.insert(row.columnInt64(0), {row.columnInt64(1), StoreValue<QDateTime>::readColumn(row, 2)});
        });
    if (!read)
        return std::unexpected(read.error());
    return times;
}

struct StoredFigures {
    QSet<qint64> unsettled;
    QHash<qint64, StoredTime> times;
};

std::expected<StoredFigures, StoreError> storedFigures(const ModelContext& context, const QDateTime& now)
{
    auto unsettled = unsettledProjects(context);
    if (!unsettled)
        return std::unexpected(unsettled.error());
    auto times = storedTimes(context, now);
    if (!times)
        return std::unexpected(times.error());
    return StoredFigures{std::move(*unsettled), std::move(*times)};
}

} // namespace

QHash<const Project*, ProjectFigures> ProjectFigures::of(const ModelContext& context, const QList<Project*>& projects,
                                                         const QDateTime& now)
{
    std::optional<StoredFigures> stored;
    if (now.isValid()) {
        if (auto read = storedFigures(context, now))
            stored = std::move(*read);
        else
            qCWarning(lcStore) << "could not sum the logged time" << read.error().message();
    }
    QHash<const Project*, ProjectFigures> figures;
    figures.reserve(projects.size());
    for (const Project* project : projects) {
        const qint64 row = project->persistentId();
        if (!stored || row == 0 || stored->unsettled.contains(row)) {
            figures.insert(project, {project->loggedSeconds(now), project->lastTouched(now)});
            continue;
        }
        std::optional<QDateTime> latestEnd;
        double seconds = 0;
        if (const auto found = stored->times.constFind(row); found != stored->times.constEnd()) {
            seconds = double(found->milliseconds) / 1000.0;
            // A running session reaches `now` itself, as the walk gives it.
            latestEnd = found->latestEnd == now ? now : found->latestEnd;
        }
        figures.insert(project, {seconds, project->lastTouchedGiven(latestEnd)});
    }
    return figures;
}
