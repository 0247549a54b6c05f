#include "platform/store/entity_description.h"

#include "platform/store/model_object.h"

#include <algorithm>

EntityDescription::EntityDescription(QString name, std::function<std::shared_ptr<ModelObject>()> makeForLoading,
                                     QList<AttributeDescription> attributes, QList<ToOneDescription> toOnes,
                                     QList<InverseDescription> inverses, QList<QStringList> compositeIndexes)
    : m_name(std::move(name)), m_makeForLoading(std::move(makeForLoading)), m_attributes(std::move(attributes)),
      m_toOnes(std::move(toOnes)), m_inverses(std::move(inverses)), m_compositeIndexes(std::move(compositeIndexes))
{
    QList<TableLayout::Column> columns;
    QList<QStringList> indexes;
    for (const AttributeDescription& attribute : m_attributes) {
        columns.append({attribute.name, attribute.sqlType});
        if (attribute.index == ColumnIndex::indexed)
            indexes.append({attribute.name});
    }
    for (const ToOneDescription& toOne : m_toOnes) {
        columns.append({toOne.name, QStringLiteral("INTEGER")});
        indexes.append({toOne.name});
    }
    m_layout = TableLayout(m_name, std::move(columns), indexes + m_compositeIndexes);
}

const ToOneDescription* EntityDescription::toOne(const QString& name) const
{
    for (const auto& r : m_toOnes)
        if (r.name == name)
            return &r;
    return nullptr;
}

const InverseDescription* EntityDescription::inverse(const QString& name) const
{
    for (const auto& r : m_inverses)
        if (r.name == name)
            return &r;
    return nullptr;
}

std::optional<QVariant> EntityDescription::columnValue(const ModelObject& object, const QString& column) const
{
    for (const auto& a : m_attributes)
        if (a.name == column)
            return a.write(object);
    for (const auto& r : m_toOnes)
        if (r.name == column) {
            const ModelObject* target = r.get(object);
            return target ? QVariant(target->persistentId()) : QVariant();
        }
    return std::nullopt;
}

std::expected<QString, StoreError> EntityDescription::checkedColumn(const QString& column) const
{
    const bool known =
        std::ranges::any_of(m_attributes, [&column](const auto& a) { return a.name == column; }) || toOne(column);
    if (!known)
        return std::unexpected(
            StoreError(StoreError::Kind::other, QStringLiteral("%1 has no column %2").arg(m_name, column)));
    return column;
}
