#include "cloud/whole_bench.h"

#include "cloud/batch.h"
#include "cloud/table_upkeep.h"
#include "model/category.h"
#include "model/demo_bench.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "model/task_attachments.h"
#include "model/task_file.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "model/tombstone.h"
#include "platform/store/model_context.h"
#include "platform/store/store_health.h"

using namespace Qt::StringLiterals;

namespace {

template <class Row, class Model>
QList<Row> rowsOfEvery(const ModelContext& context, bool (*keep)(const Model&) = nullptr)
{
    QList<Row> rows;
    const auto models = context.fetch<Model>();
    if (!models)
        return rows;
    rows.reserve(models->size());
    for (const Model* model : *models)
        if (!keep || keep(*model))
            rows.append(Row::of(*model, std::nullopt));
    return rows;
}

bool hasEnded(const TimeSession& session)
{
    return session.end().has_value();
}

} // namespace

CloudRows::Batch CloudStore::allRows(ModelContext& context)
{
    return CloudRows::Batch{
        .categories = rowsOfEvery<CloudRows::CategoryRow, Category>(context),
        .projects = rowsOfEvery<CloudRows::ProjectRow, Project>(context),
        .tasks = rowsOfEvery<CloudRows::TaskRow, ProjectTask>(context),
        .remotes = rowsOfEvery<CloudRows::RemoteRow, RemoteSource>(context),
        .reviews = rowsOfEvery<CloudRows::ReviewRow, ReviewRecord>(context),
        .plannedDays = rowsOfEvery<CloudRows::PlannedDayRow, PlannedDay>(context),
        .timeEntries = rowsOfEvery<CloudRows::TimeEntryRow, TimeEntry>(context),
        .timeSessions = rowsOfEvery<CloudRows::TimeSessionRow, TimeSession>(context, &hasEnded),
        .tombstones = {},
    };
}

std::expected<void, StoreError> CloudStore::clearBench(ModelContext& context)
{
    emptyTable<TimeSession>(context);
    emptyTable<TimeEntry>(context);
    emptyTable<PlannedDay>(context);
    emptyTable<ReviewRecord>(context);
    emptyTable<PullRequestCache>(context);
    emptyTable<RemoteSource>(context);
    emptyTable<ProjectTask>(context);
    emptyTable<Project>(context);
    emptyTable<Category>(context);
    emptyTable<Tombstone>(context);
    for (TaskFile* file : TaskAttachments::allFiles(context))
        context.remove(file);
    // In the same save, so that no way the app ends leaves a bench without
    // categories: the next account gets these, or meets them with its own.
    SeedData::insertDefaultCategories(context);
    auto saved = context.save();
    if (saved)
        return {};
    StoreHealth::shared().record(saved.error(), u"clearing the bench"_s);
    (void)context.rollback();
    return std::unexpected(saved.error());
}
