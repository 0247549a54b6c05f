#include "model/unsettled_projects.h"

#include "model/project.h"
#include "model/project_task.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/store/model_context.h"
#include "platform/store/sqlite_database.h"

#include <algorithm>

namespace {

using namespace Qt::StringLiterals;

// A pending object of a kind whose rows tell a project's figures or tasks:
// the project it belongs to now, and how to read the project its saved row
// belongs to.
struct PendingKind {
    const EntityDescription& entity;
    QString storedProject;
    const Project* (*projectNow)(const ModelObject&);
};

const Project* entryProject(const TimeEntry* entry)
{
    return entry ? entry->project() : nullptr;
}

const QList<PendingKind>& pendingKinds()
{
    static const QList<PendingKind> kinds = {
        {TimeEntry::entityDescription(),
         u"SELECT \"project\" FROM \"TimeEntry\" WHERE rowid = ?1 AND \"project\" IS NOT NULL"_s,
         [](const ModelObject& o) { return entryProject(static_cast<const TimeEntry*>(&o)); }},
        {TimeSession::entityDescription(),
         u"SELECT e.\"project\" FROM \"TimeSession\" s JOIN \"TimeEntry\" e ON e.rowid = s.\"entry\" "
         u"WHERE s.rowid = ?1 AND e.\"project\" IS NOT NULL"_s,
         [](const ModelObject& o) { return entryProject(static_cast<const TimeSession&>(o).entry()); }},
        {ProjectTask::entityDescription(),
         u"SELECT \"project\" FROM \"ProjectTask\" WHERE rowid = ?1 AND \"project\" IS NOT NULL"_s,
         [](const ModelObject& o) -> const Project* { return static_cast<const ProjectTask&>(o).project(); }},
    };
    return kinds;
}

} // namespace

std::expected<QSet<qint64>, StoreError> unsettledProjects(const ModelContext& context)
{
    QSet<qint64> projects;
    for (const QList<ModelObject*>& pending :
         {context.insertedObjects(), context.changedObjects(), context.deletedObjects()}) {
        for (ModelObject* object : pending) {
            const auto kind = std::ranges::find_if(
                pendingKinds(), [object](const PendingKind& k) { return &object->entity() == &k.entity; });
            if (kind == pendingKinds().end())
                continue;
            if (const Project* project = kind->projectNow(*object))
                projects.insert(project->persistentId());
            if (object->persistentId() == 0)
                continue;
            auto read =
                context.readStored(kind->entity.name(), kind->storedProject, {QVariant(object->persistentId())},
                                   [&](const SqliteStatement& found) { projects.insert(found.columnInt64(0)); });
            if (!read)
                return std::unexpected(read.error());
        }
    }
    return projects;
}

