#pragma once

#include "platform/store/store_error.h"
#include "platform/store/store_value.h"
#include "platform/store/table_layout.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class ModelObject;

// What deleting an object does to the objects on the other side of one of its
// relationships.
enum class DeleteRule {
    nullify, // they stay and lose their reference
    cascade, // they are deleted too
};

// Whether SQLite keeps an index on an attribute's column, for the requests
// that find rows by its value.
enum class ColumnIndex { none, indexed };

struct AttributeDescription {
    QString name;
    QString sqlType;
    std::function<QVariant(const ModelObject&)> write;
    // Reads the value from a statement's column; never given a null one.
    std::function<void(ModelObject&, const SqliteStatement&, int column)> read;
    std::function<void(ModelObject& to, const ModelObject& from)> copy;
    ColumnIndex index = ColumnIndex::none;
};

// The side of a relationship that holds the reference (a to-one), stored as a
// column with the related object's row number.
struct ToOneDescription {
    QString name;
    QString targetEntity;
    QString inverseName; // the matching InverseDescription on the target
    std::function<ModelObject*(const ModelObject&)> get;
    std::function<void(ModelObject&, ModelObject*)> setRaw; // no inverse upkeep, no change marks
};

// The other side of a to-one: the list (or single object) of objects that refer
// here. It carries the delete rule that applies when this object is deleted.
struct InverseDescription {
    QString name;
    QString sourceEntity;
    QString toOneName; // the ToOneDescription on the source entity
    DeleteRule deleteRule = DeleteRule::nullify;
    std::function<QList<ModelObject*>(const ModelObject&)> children;
    std::function<void(ModelObject& parent, ModelObject& child)> attachRaw;
    std::function<void(ModelObject& parent, ModelObject& child)> detachRaw;
    // The member that holds the list, so a getter can ask for its own list to load.
    std::function<const void*(const ModelObject&)> member;
};

// The persistent shape of one model type: its attributes in declaration order and
// both sides of its relationships. Built once per type by the type itself.
class EntityDescription {
public:
    // Each of `compositeIndexes` lists the columns, in order, of one more index
    // that SQLite keeps, for a query that reads those columns of many rows
    // without their rows.
    EntityDescription(QString name, std::function<std::shared_ptr<ModelObject>()> makeForLoading,
                      QList<AttributeDescription> attributes, QList<ToOneDescription> toOnes = {},
                      QList<InverseDescription> inverses = {}, QList<QStringList> compositeIndexes = {});

    const QString& name() const { return m_name; }
    const QList<AttributeDescription>& attributes() const { return m_attributes; }
    const QList<ToOneDescription>& toOnes() const { return m_toOnes; }
    const QList<InverseDescription>& inverses() const { return m_inverses; }
    const QList<QStringList>& compositeIndexes() const { return m_compositeIndexes; }
    // The table: every attribute's column, then every to-one's; an index on
    // every to-one column (a relationship list loads by lookup), on every
    // attribute marked for lookups and the composite ones.
    const TableLayout& layout() const { return m_layout; }
    std::shared_ptr<ModelObject> makeForLoading() const { return m_makeForLoading(); }

    const ToOneDescription* toOne(const QString& name) const;
    const InverseDescription* inverse(const QString& name) const;
    // A column's value as the row holds it (a to-one as the target's row number);
    // none when the type has no such column.
    std::optional<QVariant> columnValue(const ModelObject& object, const QString& column) const;
    // The column, or why a query may not name it.
    std::expected<QString, StoreError> checkedColumn(const QString& column) const;

private:
    QString m_name;
    std::function<std::shared_ptr<ModelObject>()> m_makeForLoading;
    QList<AttributeDescription> m_attributes;
    QList<ToOneDescription> m_toOnes;
    QList<InverseDescription> m_inverses;
    QList<QStringList> m_compositeIndexes;
    TableLayout m_layout;
};

// Builders used inside a model type's own description, where its private members
// are in reach.
template <class Object, class T> AttributeDescription attribute(const char* name, T Object::*member)
{
    return AttributeDescription{
        QString::fromLatin1(name),
        QString::fromLatin1(StoreValue<T>::sqlType),
        [member](const ModelObject& o) { return StoreValue<T>::write(static_cast<const Object&>(o).*member); },
        [member](ModelObject& o, const SqliteStatement& s, int column) {
            static_cast<Object&>(o).*member = storedColumn<T>(s, column);
        },
        [member](ModelObject& to, const ModelObject& from) {
            static_cast<Object&>(to).*member = static_cast<const Object&>(from).*member;
        },
    };
}

inline AttributeDescription indexed(AttributeDescription attribute)
{
    attribute.index = ColumnIndex::indexed;
    return attribute;
}

template <class Object, class Target>
ToOneDescription toOne(const char* name, Target* Object::*member, const char* targetEntity, const char* inverseName)
{
    return ToOneDescription{
        QString::fromLatin1(name),
        QString::fromLatin1(targetEntity),
        QString::fromLatin1(inverseName),
        [member](const ModelObject& o) -> ModelObject* { return static_cast<const Object&>(o).*member; },
        [member](ModelObject& o, ModelObject* target) {
            static_cast<Object&>(o).*member = static_cast<Target*>(target);
        },
    };
}

template <class Object, class Child>
InverseDescription toMany(const char* name, QList<Child*> Object::*member, const char* sourceEntity,
                          const char* toOneName, DeleteRule rule)
{
    return InverseDescription{
        QString::fromLatin1(name),
        QString::fromLatin1(sourceEntity),
        QString::fromLatin1(toOneName),
        rule,
        [member](const ModelObject& o) {
            QList<ModelObject*> out;
            const auto& list = static_cast<const Object&>(o).*member;
            out.reserve(list.size());
            for (Child* child : list)
                out.append(child);
            return out;
        },
        [member](ModelObject& parent, ModelObject& child) {
            (static_cast<Object&>(parent).*member).append(static_cast<Child*>(&child));
        },
        [member](ModelObject& parent, ModelObject& child) {
            (static_cast<Object&>(parent).*member).removeAll(static_cast<Child*>(&child));
        },
        [member](const ModelObject& o) -> const void* { return &(static_cast<const Object&>(o).*member); },
    };
}

template <class Object, class Child>
InverseDescription toOneInverse(const char* name, Child* Object::*member, const char* sourceEntity,
                                const char* toOneName, DeleteRule rule)
{
    return InverseDescription{
        QString::fromLatin1(name),
        QString::fromLatin1(sourceEntity),
        QString::fromLatin1(toOneName),
        rule,
        [member](const ModelObject& o) {
            QList<ModelObject*> out;
            if (Child* child = static_cast<const Object&>(o).*member)
                out.append(child);
            return out;
        },
        [member](ModelObject& parent, ModelObject& child) {
            static_cast<Object&>(parent).*member = static_cast<Child*>(&child);
        },
        [member](ModelObject& parent, ModelObject& child) {
            auto& slot = static_cast<Object&>(parent).*member;
            if (slot == static_cast<Child*>(&child))
                slot = nullptr;
        },
        [member](const ModelObject& o) -> const void* { return &(static_cast<const Object&>(o).*member); },
    };
}
