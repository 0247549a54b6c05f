#pragma once

#include "support/account/account_database.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QSet>

#include <optional>

// The row-table service's filters as SQL conditions over a table's columns:
// "column=[not.]op.operand" (eq, neq, gt, gte, lt, lte, like and ilike with
// "*" for "%", in with a list, is null/true/false/unknown) and the logic
// trees "or", "and", "not.or" and "not.and" of such filters. Columns are
// checked against the table's names and quoted; every value is appended to
// the statement's parameters and bound, never written into the SQL.
class RowFilters {
public:
    // Values inside a logic tree or an "in" list may be double-quoted.
    enum class Operands { asSent, quotable };

    RowFilters(const QSet<QByteArray>& columns, AccountDatabase::Params& params) : m_columns(columns), m_params(params) {}

    static bool isLogic(const QByteArray& key);
    // The items of a list, split at the commas outside brackets and double quotes.
    static QByteArrayList topLevelItems(QByteArrayView text);
    // A value without its double quotes, if it has them.
    static QByteArray unquoted(const QByteArray& operand);

    // "[not.]op.operand" on an already quoted column; none when it does not parse.
    std::optional<QByteArray> filter(const QByteArray& quoted, QByteArray expression, Operands operands);
    // A logic tree "(a.gt.1,and(b.eq.\"x\",c.not.is.null))" joined by `joiner`.
    std::optional<QByteArray> logic(QByteArray joiner, QByteArrayView list);

private:
    const QSet<QByteArray>& m_columns;
    AccountDatabase::Params& m_params;
};
