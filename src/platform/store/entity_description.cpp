#include "platform/store/entity_description.h"

#include "platform/store/model_object.h"

#include <algorithm>

EntityDescription::EntityDescription(QString name, std::function<std::shared_ptr<ModelObject>()> makeForLoading,
                                     QList<AttributeDescription> attributes, QList<ToOneDescription> toOnes,
                                     QList<InverseDescription> inverses, QList<QStringList> compositeIndexes)
    : name_(std::move(name)), makeForLoading_(std::move(makeForLoading)), attributes_(std::move(attributes)),
      toOnes_(std::move(toOnes)), inverses_(std::move(inverses)), compositeIndexes_(std::move(compositeIndexes))
{
    QList<TableLayout::Column> columns;
    QList<QStringList> indexes;
    for (const AttributeDescription& attribute : attributes_) {
        columns.append({attribute.name, attribute.sqlType});
        if (attribute.index == ColumnIndex::indexed)
            indexes.append({attribute.name});
    }
    for (const ToOneDescription& toOne : toOnes_) {
        columns.append({toOne.name, QStringLiteral("INTEGER")});
        indexes.append({toOne.name});
    }
    layout_ = TableLayout(name_, std::move(columns), indexes + compositeIndexes_);
}

const ToOneDescription* EntityDescription::toOne(const QString& name) const
{
    for (const auto& r : toOnes_)
        if (r.name == name)
            return &r;
    return nullptr;
}

const InverseDescription* EntityDescription::inverse(const QString& name) const
{
    for (const auto& r : inverses_)
        if (r.name == name)
            return &r;
    return nullptr;
}

std::optional<QVariant> EntityDescription::columnValue(const ModelObject& object, const QString& column) const
{
    for (const auto& a : attributes_)
        if (a.name == column)
            return a.write(object);
    for (const auto& r : toOnes_)
        if (r.name == column) {
            const ModelObject* target = r.get(object);
            return target ? QVariant(target->persistentId()) : QVariant();
        }
    return std::nullopt;
}

std::expected<QString, StoreError> EntityDescription::checkedColumn(const QString& column) const
{
    const bool known =
        std::ranges::any_of(attributes_, [&column](const auto& a) { return a.name == column; }) || toOne(column);
    if (!known)
        return std::unexpected(
            StoreError(StoreError::Kind::other, QStringLiteral("%1 has no column %2").arg(name_, column)));
    return column;
}
