#include "platform/store/store_predicate.h"

#include "platform/store/folded_case.h"
#include "platform/store/sql_value.h"
#include "platform/store/sqlite_database.h"

namespace {

const char* sqlOperator(StorePredicate::Comparison comparison)
{
    switch (comparison) {
    case StorePredicate::Comparison::equal:
        return "=";
    case StorePredicate::Comparison::notEqual:
        return "<>";
    case StorePredicate::Comparison::less:
        return "<";
    case StorePredicate::Comparison::lessOrEqual:
        return "<=";
    case StorePredicate::Comparison::greater:
        return ">";
    case StorePredicate::Comparison::greaterOrEqual:
        return ">=";
    }
    return "=";
}

bool holds(StorePredicate::Comparison comparison, int order)
{
    switch (comparison) {
    case StorePredicate::Comparison::equal:
        return order == 0;
    case StorePredicate::Comparison::notEqual:
        return order != 0;
    case StorePredicate::Comparison::less:
        return order < 0;
    case StorePredicate::Comparison::lessOrEqual:
        return order <= 0;
    case StorePredicate::Comparison::greater:
        return order > 0;
    case StorePredicate::Comparison::greaterOrEqual:
        return order >= 0;
    }
    return false;
}

} // namespace

StorePredicate StorePredicate::isNull(QString column)
{
    StorePredicate predicate(std::move(column), Comparison::equal, QVariant());
    predicate.m_kind = Kind::isNull;
    return predicate;
}

StorePredicate StorePredicate::equalIgnoringCase(QString column, const QString& text)
{
    StorePredicate predicate(std::move(column), Comparison::equal, QVariant(foldedCase(text)));
    predicate.m_kind = Kind::equalIgnoringCase;
    return predicate;
}

StorePredicate operator&&(StorePredicate a, StorePredicate b)
{
    return StorePredicate(StorePredicate::Kind::allOf, {std::move(a), std::move(b)});
}

StorePredicate operator||(StorePredicate a, StorePredicate b)
{
    return StorePredicate(StorePredicate::Kind::anyOf, {std::move(a), std::move(b)});
}

StorePredicate operator!(StorePredicate a)
{
    return StorePredicate(StorePredicate::Kind::negation, {std::move(a)});
}

std::expected<QString, StoreError> StorePredicate::sql(const EntityDescription& entity, QVariantList& bindings) const
{
    switch (m_kind) {
    case Kind::comparison:
    case Kind::isNull:
    case Kind::equalIgnoringCase: {
        auto column = entity.checkedColumn(m_column);
        if (!column)
            return std::unexpected(column.error());
        QString name = sqlIdentifier(*column);
        if (m_kind == Kind::isNull)
            return name + QStringLiteral(" IS NULL");
        if (m_kind == Kind::equalIgnoringCase)
            name = QStringLiteral("%1(%2)").arg(QLatin1String(foldedCaseFunction), name);
        bindings.append(m_value);
        return QStringLiteral("%1 %2 ?%3").arg(name, QLatin1String(sqlOperator(m_comparison))).arg(bindings.size());
    }
    case Kind::allOf:
    case Kind::anyOf:
    case Kind::negation: {
        QStringList parts;
        for (const StorePredicate& operand : m_operands) {
            auto part = operand.sql(entity, bindings);
            if (!part)
                return part;
            parts << QLatin1Char('(') + *part + QLatin1Char(')');
        }
        if (m_kind == Kind::negation)
            return QStringLiteral("NOT ") + parts.value(0);
        return parts.join(m_kind == Kind::allOf ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    }
    }
    return QString();
}

std::optional<bool> StorePredicate::evaluate(const ModelObject& object) const
{
    switch (m_kind) {
    case Kind::comparison:
    case Kind::isNull:
    case Kind::equalIgnoringCase: {
        QVariant stored = object.entity().columnValue(object, m_column).value_or(QVariant());
        if (m_kind == Kind::equalIgnoringCase && !stored.isNull())
            stored = foldedCase(stored.toString());
        const SqlValue value(stored);
        if (m_kind == Kind::isNull)
            return value.isNull();
        const SqlValue wanted(m_value);
        if (value.isNull() || wanted.isNull())
            return std::nullopt;
        return holds(m_comparison, SqlValue::compare(value, wanted));
    }
    case Kind::allOf:
    case Kind::anyOf: {
        // SQL's three-valued AND and OR: a decisive answer wins over an unknown one.
        const bool decisive = m_kind == Kind::anyOf;
        bool unknown = false;
        for (const StorePredicate& operand : m_operands) {
            const std::optional<bool> answer = operand.evaluate(object);
            if (!answer)
                unknown = true;
            else if (*answer == decisive)
                return decisive;
        }
        if (unknown)
            return std::nullopt;
        return !decisive;
    }
    case Kind::negation: {
        const std::optional<bool> answer = m_operands.front().evaluate(object);
        if (!answer)
            return std::nullopt;
        return !*answer;
    }
    }
    return std::nullopt;
}
