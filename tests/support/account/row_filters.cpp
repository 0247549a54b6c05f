/*
 * Builds SQL conditions from filter text, with a numbered placeholder where a value belongs. The
 * values go to the caller's parameter list, which is held by reference: a placeholder's number is
 * the list's size just after its value is appended, so filters built one after another number on.
 * logic() splits a tree into items, calls itself for inner trees and filter() for the leaves. A
 * tree that fails halfway leaves its earlier values in the list, so the list fits a statement only
 * if each call before it succeeded.
 */
#include "support/account/row_filters.h"

#include <QHash>

namespace {

const QHash<QByteArray, QByteArray> comparisons{{"eq", "="},   {"neq", "<>"}, {"gt", ">"},       {"gte", ">="},
                                                 {"lt", "<"},   {"lte", "<="}, {"like", "like"}, {"ilike", "ilike"}};

} // namespace

bool RowFilters::isLogic(const QByteArray& key)
{
    return key == "or" || key == "and" || key == "not.or" || key == "not.and";
}

QByteArrayList RowFilters::topLevelItems(QByteArrayView text)
{
    QByteArrayList items;
    int depth = 0;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '(')
            ++depth;
        else if (!quoted && c == ')')
            --depth;
        else if (!quoted && depth == 0 && c == ',') {
            items.append(text.sliced(start, i - start).toByteArray());
            start = i + 1;
        }
    }
    // The last item has no comma after it. Empty text gives one empty item, not an empty list, so
    // logic() refuses "()".
    items.append(text.sliced(start).toByteArray());
    return items;
}

QByteArray RowFilters::unquoted(const QByteArray& operand)
{
    // A lone quote is both start and end, hence the size check.
    if (operand.size() >= 2 && operand.startsWith('"') && operand.endsWith('"'))
        return QByteArray(operand.sliced(1, operand.size() - 2)).replace("\\\"", "\"");
    return operand;
}

std::optional<QByteArray> RowFilters::filter(const QByteArray& quoted, QByteArray expression, Operands operands)
{
    const bool negated = expression.startsWith("not.");
    if (negated)
        expression = expression.sliced(4);
    // Only the first dot parts operator from operand: "gt.1.5" is "gt" and "1.5".
    const qsizetype dot = expression.indexOf('.');
    if (dot <= 0)
        return std::nullopt;
    const QByteArray op = expression.first(dot);
    const QByteArray operand = expression.sliced(dot + 1);
    QByteArray sql;
    if (comparisons.contains(op)) {
        QByteArray bound = operands == Operands::quotable ? unquoted(operand) : operand;
        // The service takes "*" for the pattern's "%", which a URL keeps as it is.
        if (op == "like" || op == "ilike")
            bound.replace('*', '%');
        m_params.append(bound);
        sql = quoted + ' ' + comparisons[op] + " $" + QByteArray::number(m_params.size());
    } else if (op == "in" && operand.startsWith('(') && operand.endsWith(')')) {
        // Bound as an array literal, each item quoted within it.
        QByteArrayList items;
        // Backslashes are doubled first; the other way round, those added before quotes would be
        // doubled too. (a,"b,c") is bound as {"a","b,c"}.
        for (const QByteArray& item : topLevelItems(QByteArrayView(operand).sliced(1, operand.size() - 2)))
            items.append('"' + unquoted(item).replace('\\', "\\\\").replace('"', "\\\"") + '"');
        m_params.append('{' + items.join(',') + '}');
        sql = quoted + " = any($" + QByteArray::number(m_params.size()) + ')';
    } else if (op == "is" && (operand == "null" || operand == "true" || operand == "false" || operand == "unknown")) {
        sql = quoted + " is " + operand;
    } else {
        return std::nullopt;
    }
    return negated ? "not (" + sql + ')' : sql;
}

std::optional<QByteArray> RowFilters::logic(QByteArray joiner, QByteArrayView list)
{
    const bool negated = joiner.startsWith("not.");
    if (negated)
        joiner = joiner.sliced(4);
    if (!list.startsWith('(') || !list.endsWith(')'))
        return std::nullopt;
    QByteArrayList parts;
    for (const QByteArray& item : topLevelItems(list.sliced(1, list.size() - 2))) {
        const qsizetype open = item.indexOf('(');
        // An item such as a.in.(1,2) has a bracket too, but its head "a.in" is no logic word, so
        // it goes on to the column branch.
        const QByteArray head = open < 0 ? QByteArray() : item.first(open);
        std::optional<QByteArray> part;
        if (isLogic(head)) {
            part = logic(head, QByteArrayView(item).sliced(open));
        } else if (const qsizetype dot = item.indexOf('.'); dot > 0 && m_columns.contains(item.first(dot))) {
            part = filter('"' + item.first(dot) + '"', item.sliced(dot + 1), Operands::quotable);
        }
        if (!part)
            return std::nullopt;
        parts.append(*part);
    }
    // "or" with (a.eq.1,b.eq.2) gives ("a" = $1 or "b" = $2). The brackets keep the tree whole
    // within an outer one.
    const QByteArray tree = '(' + parts.join(' ' + joiner + ' ') + ')';
    return negated ? "not " + tree : tree;
}
