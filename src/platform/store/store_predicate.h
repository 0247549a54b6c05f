#pragma once

#include "platform/store/model_object.h"
#include "platform/store/store_error.h"
#include "platform/store/store_value.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <expected>
#include <optional>
#include <type_traits>

// A condition on an object's stored columns (attributes, and to-ones by the
// object they point at) that runs in SQLite as a WHERE clause with bound values
// and in memory on objects with unsaved edits, with SQL's answer either way: a
// comparison with null is neither true nor false, and neither is its negation.
//
//     StorePredicate::equal("column", QStringLiteral("done")) && !StorePredicate::isNull("dueDate")
class StorePredicate {
public:
    enum class Comparison { equal, notEqual, less, lessOrEqual, greater, greaterOrEqual };

    // `value` has the attribute's own type (or is the object a to-one points at).
    template <class V> static StorePredicate compare(QString column, Comparison comparison, const V& value)
    {
        return StorePredicate(std::move(column), comparison, storedForm(value));
    }
    template <class V> static StorePredicate equal(QString column, const V& value)
    {
        return compare(std::move(column), Comparison::equal, value);
    }
    template <class V> static StorePredicate notEqual(QString column, const V& value)
    {
        return compare(std::move(column), Comparison::notEqual, value);
    }
    template <class V> static StorePredicate less(QString column, const V& value)
    {
        return compare(std::move(column), Comparison::less, value);
    }
    template <class V> static StorePredicate greater(QString column, const V& value)
    {
        return compare(std::move(column), Comparison::greater, value);
    }
    static StorePredicate isNull(QString column);
    // A text column equal to `text` ignoring case (see folded_case.h).
    static StorePredicate equalIgnoringCase(QString column, const QString& text);

    friend StorePredicate operator&&(StorePredicate a, StorePredicate b);
    friend StorePredicate operator||(StorePredicate a, StorePredicate b);
    friend StorePredicate operator!(StorePredicate a);

    // The WHERE text for rows of `entity`, its values appended to `bindings`
    // as numbered parameters. Fails on a column the type does not have.
    std::expected<QString, StoreError> sql(const EntityDescription& entity, QVariantList& bindings) const;
    // True only where SQL would keep the row.
    bool matches(const ModelObject& object) const { return evaluate(object).value_or(false); }

private:
    enum class Kind { comparison, isNull, equalIgnoringCase, allOf, anyOf, negation };

    StorePredicate(QString column, Comparison comparison, QVariant value)
        : m_kind(Kind::comparison), m_column(std::move(column)), m_comparison(comparison), m_value(std::move(value))
    {}
    StorePredicate(Kind kind, QList<StorePredicate> operands) : m_kind(kind), m_operands(std::move(operands)) {}

    template <class V> static QVariant storedForm(const V& value)
    {
        if constexpr (std::is_convertible_v<const V&, const ModelObject*>) {
            const ModelObject* target = value;
            return target ? QVariant(target->persistentId()) : QVariant();
        } else {
            return StoreValue<V>::write(value);
        }
    }

    // Unknown (SQL's NULL) when a compared value is null.
    std::optional<bool> evaluate(const ModelObject& object) const;

    Kind m_kind;
    QString m_column;
    Comparison m_comparison = Comparison::equal;
    QVariant m_value;
    QList<StorePredicate> m_operands;
};
