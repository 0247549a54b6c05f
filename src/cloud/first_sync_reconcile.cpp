#include "cloud/first_sync_reconcile.h"

#include "cloud/batch.h"
#include "model/category.h"
#include "model/demo_bench.h"
#include "model/project.h"
#include "platform/store/model_context.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

template <typename Row> QSet<QUuid> rowIds(const QList<Row>& rows)
{
    QSet<QUuid> ids;
    ids.reserve(rows.size());
    for (const Row& row : rows)
        ids.insert(row.id);
    return ids;
}

// An account that holds anything, even only deletions or categories, is a
// bench someone made: the samples are not what it starts from.
bool holdsABench(const CloudRows::Batch& batch)
{
    bool holds = !batch.tombstones.isEmpty();
    batch.forEachRecordTable([&holds](const auto& rows) { holds = holds || !rows.isEmpty(); });
    return holds;
}

} // namespace

qsizetype CloudStore::dropDemoTheAccountLacks(ModelContext& context, const CloudRows::Batch& batch)
{
    if (!holdsABench(batch))
        return 0;
    qsizetype deleted = 0;
    const QSet<QUuid> pulledProjects = rowIds(batch.projects);
    for (Project* demo : SeedData::pristineDemoProjects(context)) {
        if (pulledProjects.contains(demo->id()))
            continue;
        context.remove(demo);
        ++deleted;
    }
    return deleted;
}

qsizetype CloudStore::firstSyncReconcile(ModelContext& context, const CloudRows::Batch& batch, const QDateTime& now)
{
    if (!holdsABench(batch))
        return 0;
    qsizetype deleted = 0;
    const QSet<QUuid> pulledCategories = rowIds(batch.categories);
    const QList<Category*> categories = context.fetch<Category>().value_or(QList<Category*>{});
    QHash<QString, Category*> accountsByName;
    for (Category* category : categories)
        if (pulledCategories.contains(category->id()) && !accountsByName.contains(category->name().toLower()))
            accountsByName.insert(category->name().toLower(), category);
    for (Category* local : categories) {
        if (pulledCategories.contains(local->id()))
            continue;
        Category* target = accountsByName.value(local->name().toLower());
        if (!target)
            continue;
        for (Project* project : local->projects()) {
            if (project->isDeleted())
                continue;
            project->setCategory(target);
            project->setUpdatedAt(std::max(now, project->updatedAt()));
        }
        context.remove(local);
        ++deleted;
    }
    return deleted;
}
