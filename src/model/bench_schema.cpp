#include "model/bench_schema.h"

#include "model/category.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "model/stored_sync_marks.h"
#include "model/task_file.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "model/tombstone.h"

const QList<const EntityDescription*>& benchSchema()
{
    static const QList<const EntityDescription*> schema{
        &Project::entityDescription(),      &ProjectTask::entityDescription(),      &Category::entityDescription(),
        &RemoteSource::entityDescription(), &PullRequestCache::entityDescription(), &ReviewRecord::entityDescription(),
        &TimeEntry::entityDescription(),    &TimeSession::entityDescription(),      &PlannedDay::entityDescription(),
        &TaskFile::entityDescription(),     &Tombstone::entityDescription(),        &StoredSyncMarks::entityDescription(),
    };
    return schema;
}
