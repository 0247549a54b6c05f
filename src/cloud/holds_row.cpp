#include "cloud/holds_row.h"

#include "model/category.h"
#include "model/id_lookup.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "model/task_file.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_briefing.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "model/tavrin_service.h"
#include "model/time_entry.h"
#include "model/time_session.h"

#include <QHash>

namespace CloudStore {
namespace {

using Lookup = bool (*)(const QUuid&, const ModelContext&);

template <class T> bool heldAs(const QUuid& id, const ModelContext& context)
{
    return fetchWithId<T>(id, context) != nullptr;
}

const QHash<QString, Lookup>& lookups()
{
    static const QHash<QString, Lookup> byTable{
        {QString::fromLatin1(Category::tableName), &heldAs<Category>},
        {QString::fromLatin1(Project::tableName), &heldAs<Project>},
        {QString::fromLatin1(ProjectTask::tableName), &heldAs<ProjectTask>},
        {QString::fromLatin1(RemoteSource::tableName), &heldAs<RemoteSource>},
        {QString::fromLatin1(ReviewRecord::tableName), &heldAs<ReviewRecord>},
        {QString::fromLatin1(PlannedDay::tableName), &heldAs<PlannedDay>},
        {QString::fromLatin1(TimeEntry::tableName), &heldAs<TimeEntry>},
        {QString::fromLatin1(TimeSession::tableName), &heldAs<TimeSession>},
        {QString::fromLatin1(TaskFile::tableName), &heldAs<TaskFile>},
        {QStringLiteral("tavrin_packages"), &heldAs<TavrinPackage>},
        {QStringLiteral("tavrin_projects"), &heldAs<TavrinProjectRef>},
        {QStringLiteral("tavrin_services"), &heldAs<TavrinService>},
        {QStringLiteral("tavrin_analyses"), &heldAs<TavrinAnalysis>},
        {QStringLiteral("tavrin_briefings"), &heldAs<TavrinBriefing>},
    };
    return byTable;
}

} // namespace

std::optional<bool> holdsRow(const ModelContext& context, const QString& table, const QUuid& id)
{
    const Lookup lookup = lookups().value(table);
    if (!lookup)
        return std::nullopt;
    return lookup(id, context);
}

} // namespace CloudStore
