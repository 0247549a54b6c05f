#include "platform/store/store_request.h"

#include "platform/store/sql_value.h"
#include "platform/store/sqlite_database.h"

#include <algorithm>
#include <vector>

namespace {

struct SortKey {
    std::vector<SqlValue> values;
    qint64 row = 0;
};

SortKey sortKey(const StoreRequest& request, const ModelObject& object)
{
    SortKey key;
    key.row = object.persistentId();
    key.values.reserve(size_t(request.sort.size()));
    for (const StoreRequest::Sort& sort : request.sort)
        key.values.emplace_back(object.entity().columnValue(object, sort.column).value_or(QVariant()));
    return key;
}

bool keyPrecedes(const StoreRequest& request, const SortKey& a, const SortKey& b)
{
    for (size_t i = 0; i < a.values.size(); ++i) {
        const int order = SqlValue::compare(a.values[i], b.values[i]);
        if (order != 0)
            return request.sort[qsizetype(i)].order == StoreRequest::Sort::Order::ascending ? order < 0 : order > 0;
    }
    return a.row < b.row;
}

} // namespace

std::expected<QString, StoreError> StoreRequest::sql(const EntityDescription& entity, QVariantList& bindings) const
{
    QString text;
    if (predicate) {
        auto where = predicate->sql(entity, bindings);
        if (!where)
            return where;
        text += QStringLiteral(" WHERE ") + *where;
    }
    QStringList orderings;
    for (const Sort& s : sort) {
        auto column = entity.checkedColumn(s.column);
        if (!column)
            return std::unexpected(column.error());
        orderings << sqlIdentifier(*column) +
                         (s.order == Sort::Order::ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    orderings << QStringLiteral("rowid");
    return text + QStringLiteral(" ORDER BY ") + orderings.join(QStringLiteral(", "));
}

void StoreRequest::order(QList<ModelObject*>& objects) const
{
    // Keys are read once per object rather than once per comparison.
    std::vector<std::pair<SortKey, ModelObject*>> keyed;
    keyed.reserve(size_t(objects.size()));
    for (ModelObject* object : objects)
        keyed.emplace_back(sortKey(*this, *object), object);
    std::ranges::sort(keyed, [this](const auto& a, const auto& b) { return keyPrecedes(*this, a.first, b.first); });
    for (size_t i = 0; i < keyed.size(); ++i)
        objects[qsizetype(i)] = keyed[i].second;
}

bool StoreRequest::precedes(const ModelObject& a, const ModelObject& b) const
{
    return keyPrecedes(*this, sortKey(*this, a), sortKey(*this, b));
}
