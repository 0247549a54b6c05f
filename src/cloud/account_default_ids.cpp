#include "cloud/account_default_ids.h"

#include "cloud/sync_records.h"
#include "model/category.h"
#include "model/default_categories.h"
#include "model/tombstone.h"
#include "platform/store/model_context.h"

#include <QSet>

namespace CloudStore {
namespace {

// The ids of categories the account holds, as rows or as deletions.
QSet<QUuid> accountCategoryIDs(const Pulled& pulled)
{
    const QString table = QString::fromLatin1(Category::tableName);
    QSet<QUuid> ids;
    for (const CloudRows::CategoryRow& row : pulled.batch.categories)
        ids.insert(row.id);
    for (const CloudRows::TombstoneRow& row : pulled.batch.tombstones)
        if (row.table_name == table)
            ids.insert(row.record_id);
    const QHash<QUuid, qint64> held = pulled.held.value(table);
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        ids.insert(it.key());
    return ids;
}

} // namespace

void adoptAccountDefaultIDs(ModelContext& context, const QUuid& account, const Pulled& pulled)
{
    const QHash<QUuid, QString>& shared = SeedData::sharedDefaultIDs();
    const QSet<QUuid> held = accountCategoryIDs(pulled);
    const auto idOf = [&](const QString& name) {
        const QUuid old = shared.key(name);
        return held.contains(old) ? old : SeedData::defaultCategoryID(account, name);
    };
    for (Category* category : context.fetch<Category>().value_or(QList<Category*>{})) {
        // A shared id names the default it was made for, whatever the
        // category is called now.
        const QString name = shared.value(category->id(),
                                          SeedData::isUntouchedDefault(*category) ? category->name() : QString());
        if (name.isEmpty())
            continue;
        if (const QUuid id = idOf(name); id != category->id())
            category->setId(id);
    }
    for (Tombstone* tombstone : context.fetch<Tombstone>(StoreRequest{}).value_or(QList<Tombstone*>{})) {
        const auto name = shared.constFind(tombstone->recordID());
        if (name == shared.cend() || tombstone->table() != QLatin1String(Category::tableName))
            continue;
        if (const QUuid id = idOf(*name); id != tombstone->recordID()) {
            context.insert(ModelObject::make<Tombstone>(id, tombstone->table(), tombstone->deletedAt()));
            context.remove(tombstone);
        }
    }
}

} // namespace CloudStore
