#include "model/project_figures.h"

#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "model/task_column.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "model/unsettled_projects.h"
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

struct StoredTasks {
    qsizetype live = 0;
    qsizetype done = 0;
    bool unseen = false;
    QDateTime latestUpdate;
};

// "(?2, ?3, …)" for the saved rows of `projects`, the first placeholder
// numbered `first`; the rows are appended to `values`.
QString rowList(const QList<qint64>& rows, int first, QVariantList& values)
{
    QStringList marks;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        marks.append(u"?"_s + QString::number(first + i));
        values.append(QVariant(rows[i]));
    }
    return u"("_s + marks.join(u", "_s) + u")"_s;
}

// Every saved session summed per project it belongs to through its entry.
// For a few projects their entries are read and each entry's sessions found
// in the index over them, which holds all the sum needs; the entries of all
// the projects in row order, so the index is walked once from its start to
// its end, where taking them project by project walked it once a project
// and read most of its pages again each time. For many (a list of every
// project) reading the sessions in table order is faster.
std::expected<QHash<qint64, StoredTime>, StoreError>
storedTimes(const ModelContext& context, const std::optional<QList<qint64>>& rows, const QDateTime& now)
{
    QVariantList values{StoreValue<QDateTime>::write(now)};
    const QString sql =
        u"SELECT e.\"project\", sum(max(coalesce(s.\"end\", ?1) - s.\"start\", 0)), max(coalesce(s.\"end\", ?1)) "_s +
        (rows
             ? u"FROM (SELECT rowid AS \"entry\", \"project\" FROM \"TimeEntry\" WHERE \"project\" IN "_s +
                   rowList(*rows, 2, values) +
                   u" ORDER BY rowid) e CROSS JOIN \"TimeSession\" s ON s.\"entry\" = e.\"entry\""_s
             : u"FROM \"TimeSession\" s CROSS JOIN \"TimeEntry\" e ON e.rowid = s.\"entry\" WHERE e.\"project\" IS NOT NULL"_s) +
        u" GROUP BY e.\"project\""_s;
    QHash<qint64, StoredTime> times;
    auto read =
        context.readStored(TimeSession::entityDescription().name(), sql, values, [&](const SqliteStatement& row) {
            times.insert(row.columnInt64(0), {row.columnInt64(1), StoreValue<QDateTime>::readColumn(row, 2)});
        });
    if (!read)
        return std::unexpected(read.error());
    return times;
}

// Every saved task counted per project.
std::expected<QHash<qint64, StoredTasks>, StoreError> storedTasks(const ModelContext& context,
                                                                  const std::optional<QList<qint64>>& rows)
{
    QVariantList values{rawText(TaskColumn::done)};
    const QString sql = u"SELECT \"project\", count(*), sum(\"column\" = ?1), max(\"isUnseen\"), max(\"updatedAt\") "
                        u"FROM \"ProjectTask\" WHERE \"project\" "_s +
                        (rows ? u"IN "_s + rowList(*rows, 2, values) : u"IS NOT NULL"_s) + u" GROUP BY \"project\""_s;
    QHash<qint64, StoredTasks> tasks;
    auto read =
        context.readStored(ProjectTask::entityDescription().name(), sql, values, [&](const SqliteStatement& row) {
            tasks.insert(row.columnInt64(0), {row.columnInt64(1), row.columnInt64(2), row.columnInt64(3) != 0,
                                              StoreValue<QDateTime>::readColumn(row, 4)});
        });
    if (!read)
        return std::unexpected(read.error());
    return tasks;
}

struct StoredFigures {
    QSet<qint64> unsettled;
    QHash<qint64, StoredTime> times;
    QHash<qint64, StoredTasks> tasks;
};

// Below this share of the store's projects, the figures are read for the
// asked projects alone.
constexpr qsizetype fewProjectsShare = 4;

std::expected<StoredFigures, StoreError> storedFigures(const ModelContext& context, const QList<Project*>& projects,
                                                       const QDateTime& now)
{
    auto unsettled = unsettledProjects(context);
    if (!unsettled)
        return std::unexpected(unsettled.error());
    std::optional<QList<qint64>> rows;
    auto stored = context.count<Project>();
    if (!stored)
        return std::unexpected(stored.error());
    if (projects.size() * fewProjectsShare <= *stored) {
        rows.emplace();
        for (const Project* project : projects)
            if (const qint64 row = project->persistentId(); row != 0 && !unsettled->contains(row))
                rows->append(row);
    }
    auto times = storedTimes(context, rows, now);
    if (!times)
        return std::unexpected(times.error());
    auto tasks = storedTasks(context, rows);
    if (!tasks)
        return std::unexpected(tasks.error());
    return StoredFigures{std::move(*unsettled), std::move(*times), std::move(*tasks)};
}

ProjectFigures walked(const Project& project, const QDateTime& now)
{
    const QList<ProjectTask*> live = project.liveTasks();
    return {project.loggedSeconds(now), project.lastTouched(now), live.size(), project.doneTaskCount(),
            project.hasUnseen()};
}

} // namespace

QString ProjectFigures::taskCountText() const
{
    return QString::number(doneTasks) + u'/' + QString::number(liveTasks);
}

QHash<const Project*, ProjectFigures> ProjectFigures::of(const ModelContext& context, const QList<Project*>& projects,
                                                         const QDateTime& now)
{
    std::optional<StoredFigures> stored;
    if (now.isValid()) {
        if (auto read = storedFigures(context, projects, now))
            stored = std::move(*read);
        else
            qCWarning(lcStore) << "could not read the projects' figures" << read.error().message();
    }
    QHash<const Project*, ProjectFigures> figures;
    figures.reserve(projects.size());
    for (const Project* project : projects) {
        const qint64 row = project->persistentId();
        if (!stored || row == 0 || stored->unsettled.contains(row)) {
            figures.insert(project, walked(*project, now));
            continue;
        }
        ProjectFigures found;
        // The latest of the project's own change, its tasks', its sessions'
        // ends and its repository's last push, as Project::lastTouched walks it.
        QDateTime touched = project->updatedAt();
        const auto consider = [&touched](const QDateTime& date) {
            if (date.isValid() && date > touched)
                touched = date;
        };
        if (const auto time = stored->times.constFind(row); time != stored->times.constEnd()) {
            found.loggedSeconds = double(time->milliseconds) / 1000.0;
            // A running session reaches `now` itself, as the walk gives it.
            consider(time->latestEnd == now ? now : time->latestEnd);
        }
        if (const auto tasks = stored->tasks.constFind(row); tasks != stored->tasks.constEnd()) {
            found.liveTasks = tasks->live;
            found.doneTasks = tasks->done;
            found.hasUnseen = tasks->unseen;
            consider(tasks->latestUpdate);
        }
        found.hasUnseen = found.hasUnseen || project->isUnseen();
        if (const RemoteSource* remote = project->remote())
            if (const std::optional<QDateTime> pushed = remote->cachedPushedAt())
                consider(*pushed);
        found.lastTouched = touched;
        figures.insert(project, found);
    }
    return figures;
}
