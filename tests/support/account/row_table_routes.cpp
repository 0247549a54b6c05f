#include "support/account/row_table_routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace {

using Answer = LoopbackHttpServer::Answer;

Answer refusal(int status, const QByteArray& code, const QString& message, const QString& details = {})
{
    const QJsonObject body{{QStringLiteral("code"), QString::fromLatin1(code)},
                           {QStringLiteral("details"), details.isEmpty() ? QJsonValue() : QJsonValue(details)},
                           {QStringLiteral("hint"), QJsonValue()},
                           {QStringLiteral("message"), message}};
    return Answer::json(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// The status the row-table service gives each kind of database failure.
int statusOf(const QByteArray& sqlState)
{
    if (sqlState == "23505" || sqlState == "23503")
        return 409;
    if (sqlState == "42501")
        return 403;
    // A table dropped after the service read the schema.
    if (sqlState == "42P01")
        return 404;
    if (sqlState.startsWith("22") || sqlState.startsWith("23") || sqlState == "42703")
        return 400;
    return 500;
}

Answer databaseRefusal(const AccountDatabase::Failure& failure)
{
    return refusal(statusOf(failure.code), failure.code, failure.message, failure.details);
}

// A query value as the service decodes it: "+" is a blank, as in a form.
QByteArray decoded(QByteArray text)
{
    return QByteArray::fromPercentEncoding(text.replace('+', ' '));
}

const QHash<QByteArray, QByteArray> comparisons{{"eq", "="},   {"neq", "<>"}, {"gt", ">"},       {"gte", ">="},
                                                 {"lt", "<"},   {"lte", "<="}, {"like", "like"}, {"ilike", "ilike"}};

// The items of a logic filter's list, split at the commas outside brackets
// and double quotes.
QByteArrayList topLevelItems(QByteArrayView text)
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
    items.append(text.sliced(start).toByteArray());
    return items;
}

} // namespace

struct RowTableRoutes::Query {
    QByteArray table;
    QByteArray select = "*";
    QByteArray where;
    QByteArray order;
    QByteArray limit;
    QByteArray offset = "0";
    QList<QByteArray> onConflict;
    QByteArrayList prefer;
    AccountDatabase::Params params;
    QByteArray body;

    QByteArray from() const { return "tavrbench.\"" + table + '"'; }
    bool prefers(const QByteArray& word) const { return prefer.contains(word); }
};

std::expected<RowTableRoutes, QString> RowTableRoutes::create(AccountDatabase& database)
{
    const auto listed = database.value("select json_object_agg(table_name, names) from (select table_name, "
                                       "json_agg(column_name) names from information_schema.columns where "
                                       "table_schema = 'tavrbench' group by table_name) t");
    if (!listed || !*listed)
        return std::unexpected(QStringLiteral("could not list the account's tables"));
    const auto keyed = database.value(
        "select json_object_agg(table_name, names) from (select c.table_name, json_agg(k.column_name order by "
        "k.ordinal_position) names from information_schema.table_constraints c join "
        "information_schema.key_column_usage k using (constraint_schema, constraint_name, table_name) where "
        "c.table_schema = 'tavrbench' and c.constraint_type = 'PRIMARY KEY' group by c.table_name) t");
    if (!keyed || !*keyed)
        return std::unexpected(QStringLiteral("could not list the account's primary keys"));
    QHash<QByteArray, QSet<QByteArray>> columns;
    const QJsonObject tables = QJsonDocument::fromJson(**listed).object();
    for (auto table = tables.begin(); table != tables.end(); ++table)
        for (const QJsonValue& name : table.value().toArray())
            columns[table.key().toUtf8()].insert(name.toString().toUtf8());
    QHash<QByteArray, QByteArrayList> primaryKeys;
    const QJsonObject keys = QJsonDocument::fromJson(**keyed).object();
    for (auto table = keys.begin(); table != keys.end(); ++table)
        for (const QJsonValue& name : table.value().toArray())
            primaryKeys[table.key().toUtf8()].append('"' + name.toString().toUtf8() + '"');
    return RowTableRoutes(database, std::move(columns), std::move(primaryKeys));
}

LoopbackHttpServer::Answer RowTableRoutes::answer(const Request& request, const QByteArray& table,
                                                  const QByteArray& userID)
{
    const bool reads = request.method == "GET" || request.method == "HEAD";
    const QByteArray profile = request.headers.value(reads ? "accept-profile" : "content-profile", "public");
    if (profile != "tavrbench")
        return refusal(406, "PGRST106", QStringLiteral("The schema must be one of the following: tavrbench"));
    if (!m_columns.contains(table))
        return refusal(404, "PGRST205",
                       QStringLiteral("Could not find the table 'tavrbench.%1' in the schema cache")
                           .arg(QString::fromUtf8(table)));
    const QSet<QByteArray>& known = m_columns[table];
    Query query{.table = table, .body = request.body};
    for (const QByteArray& item : request.headers.value("prefer").split(','))
        query.prefer.append(item.trimmed());
    const auto column = [&](const QByteArray& name) -> std::optional<QByteArray> {
        if (!known.contains(name))
            return std::nullopt;
        return '"' + name + '"';
    };
    const auto unknown = [&](const QByteArray& name) {
        return refusal(400, "42703",
                       QStringLiteral("column %1.%2 does not exist").arg(QString::fromUtf8(table), QString::fromUtf8(name)));
    };
    const qsizetype question = request.target.indexOf('?');
    QByteArrayList conditions;
    for (const QByteArray& item : question < 0 ? QByteArrayList() : request.target.sliced(question + 1).split('&')) {
        const qsizetype equals = item.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = decoded(item.first(equals));
        const QByteArray value = decoded(item.sliced(equals + 1));
        if (key == "select") {
            if (value != "*") {
                QByteArrayList names;
                for (const QByteArray& name : value.split(',')) {
                    const auto quoted = column(name.trimmed());
                    if (!quoted)
                        return unknown(name);
                    names.append(*quoted);
                }
                query.select = names.join(", ");
            }
        } else if (key == "order") {
            QByteArrayList terms;
            for (const QByteArray& term : value.split(',')) {
                const QByteArrayList parts = term.split('.');
                const auto quoted = column(parts.front());
                if (!quoted)
                    return unknown(parts.front());
                QByteArray sql = *quoted;
                for (const QByteArray& modifier : parts.sliced(1)) {
                    static const QHash<QByteArray, QByteArray> modifiers{{"asc", " asc"},
                                                                         {"desc", " desc"},
                                                                         {"nullsfirst", " nulls first"},
                                                                         {"nullslast", " nulls last"}};
                    if (!modifiers.contains(modifier))
                        return refusal(400, "PGRST100", QStringLiteral("failed to parse order"));
                    sql += modifiers[modifier];
                }
                terms.append(sql);
            }
            query.order = " order by " + terms.join(", ");
        } else if (key == "limit" || key == "offset") {
            bool number = false;
            value.toLongLong(&number);
            if (!number)
                return refusal(400, "PGRST100", QStringLiteral("failed to parse %1").arg(QString::fromUtf8(key)));
            (key == "limit" ? query.limit : query.offset) = value;
        } else if (key == "on_conflict") {
            for (const QByteArray& name : value.split(',')) {
                const auto quoted = column(name.trimmed());
                if (!quoted)
                    return unknown(name);
                query.onConflict.append(*quoted);
            }
        } else if (key == "or" || key == "and") {
            // A logic filter, "(a.gt.1,and(b.eq.\"x\",c.gt.2))", as the
            // keyset reads of the sync send it.
            std::function<std::optional<QByteArray>(const QByteArray&, QByteArrayView)> logic =
                [&](const QByteArray& joiner, QByteArrayView list) -> std::optional<QByteArray> {
                if (!list.startsWith('(') || !list.endsWith(')'))
                    return std::nullopt;
                QByteArrayList parts;
                for (const QByteArray& item : topLevelItems(list.sliced(1, list.size() - 2))) {
                    if (item.startsWith("and(") || item.startsWith("or(")) {
                        const qsizetype open = item.indexOf('(');
                        const auto inner = logic(item.first(open), QByteArrayView(item).sliced(open));
                        if (!inner)
                            return std::nullopt;
                        parts.append(*inner);
                        continue;
                    }
                    const QByteArrayList pieces = item.split('.');
                    if (pieces.size() < 3 || !comparisons.contains(pieces[1]))
                        return std::nullopt;
                    const auto quoted = column(pieces[0]);
                    if (!quoted)
                        return std::nullopt;
                    QByteArray operand = item.sliced(pieces[0].size() + pieces[1].size() + 2);
                    if (operand.size() >= 2 && operand.startsWith('"') && operand.endsWith('"'))
                        operand = operand.sliced(1, operand.size() - 2);
                    query.params.append(operand);
                    parts.append(*quoted + ' ' + comparisons[pieces[1]] + " $" + QByteArray::number(query.params.size()));
                }
                return '(' + parts.join(' ' + joiner + ' ') + ')';
            };
            const auto condition = logic(key, value);
            if (!condition)
                return refusal(400, "PGRST100",
                               QStringLiteral("failed to parse logic tree (%1)").arg(QString::fromUtf8(value)));
            conditions.append(*condition);
        } else if (key != "columns") {
            const auto quoted = column(key);
            if (!quoted)
                return unknown(key);
            const qsizetype dot = value.indexOf('.');
            const QByteArray op = value.first(std::max<qsizetype>(dot, 0));
            const QByteArray operand = dot < 0 ? QByteArray() : value.sliced(dot + 1);
            if (comparisons.contains(op)) {
                query.params.append(operand);
                conditions.append(*quoted + ' ' + comparisons[op] + " $" + QByteArray::number(query.params.size()));
            } else if (op == "in" && operand.startsWith('(') && operand.endsWith(')')) {
                query.params.append('{' + operand.sliced(1, operand.size() - 2) + '}');
                conditions.append(*quoted + " = any($" + QByteArray::number(query.params.size()) + ')');
            } else if (op == "is" && (operand == "null" || operand == "true" || operand == "false")) {
                conditions.append(*quoted + " is " + operand);
            } else {
                return refusal(400, "PGRST100",
                               QStringLiteral("failed to parse filter (%1)").arg(QString::fromUtf8(value)));
            }
        }
    }
    if (!conditions.isEmpty())
        query.where = " where " + conditions.join(" and ");

    if (reads) {
        Answer reply = read(query, userID);
        // The official client's single(): one object instead of a list.
        if (request.headers.value("accept").contains("vnd.pgrst.object") && reply.status / 100 == 2) {
            const QJsonArray found = QJsonDocument::fromJson(reply.body).array();
            if (found.size() != 1)
                return refusal(406, "PGRST116", QStringLiteral("Cannot coerce the result to a single JSON object"),
                               QStringLiteral("The result contains %1 rows").arg(found.size()));
            reply.body = QJsonDocument(found.at(0).toObject()).toJson(QJsonDocument::Compact);
        }
        return reply;
    }
    if (request.method == "POST")
        return insert(query, userID);
    if (request.method == "PATCH")
        return update(query, userID);
    if (request.method == "DELETE")
        return remove(query, userID);
    return refusal(405, "PGRST117", QStringLiteral("Unsupported HTTP method: %1").arg(QString::fromLatin1(request.method)));
}

LoopbackHttpServer::Answer RowTableRoutes::read(const Query& query, const QByteArray& userID)
{
    const bool counted = query.prefers("count=exact");
    const QByteArray rows = "select " + query.select + " from " + query.from() + query.where + query.order
                            + (query.limit.isEmpty() ? QByteArray() : " limit " + query.limit) + " offset "
                            + query.offset;
    const QByteArray total =
        counted ? "(select count(*) from " + query.from() + query.where + ')' : QByteArray("null::bigint");
    const auto answered = m_database->valueAsUser(
        userID, "select json_build_array(coalesce((select json_agg(r) from (" + rows + ") r), '[]'::json), " + total + ')',
        query.params);
    if (!answered)
        return databaseRefusal(answered.error());
    const QJsonArray pair = QJsonDocument::fromJson(answered->value_or("[[],null]")).array();
    const QJsonArray found = pair.at(0).toArray();
    const qint64 first = query.offset.toLongLong();
    const QByteArray range = found.isEmpty() ? QByteArray("*")
                                             : QByteArray::number(first) + '-' + QByteArray::number(first + found.size() - 1);
    const QByteArray of = counted ? QByteArray::number(pair.at(1).toInteger()) : QByteArray("*");
    // Like the real service, a counted read that leaves rows out is partial content.
    const bool partial = counted && (first > 0 || first + found.size() < pair.at(1).toInteger());
    Answer reply = Answer::json(partial ? 206 : 200, QJsonDocument(found).toJson(QJsonDocument::Compact));
    reply.headers.append({"Content-Range", range + '/' + of});
    return reply;
}

std::expected<QByteArrayList, LoopbackHttpServer::Answer> RowTableRoutes::bodyColumns(const Query& query,
                                                                                     const QJsonObject& row) const
{
    QByteArrayList names;
    for (const QString& key : row.keys()) {
        if (!m_columns[query.table].contains(key.toUtf8()))
            return std::unexpected(refusal(400, "PGRST204",
                                           QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                                               .arg(key, QString::fromUtf8(query.table))));
        names.append('"' + key.toUtf8() + '"');
    }
    return names;
}

std::expected<std::optional<QByteArray>, LoopbackHttpServer::Answer>
RowTableRoutes::write(const Query& query, const QByteArray& sql, const AccountDatabase::Params& params,
                      const QByteArray& userID)
{
    const bool returns = query.prefers("return=representation");
    const auto answered = m_database->valueAsUser(
        userID, returns ? "with written as (" + sql + " returning *) select coalesce(json_agg(written), '[]') from written"
                        : sql,
        params);
    if (!answered)
        return std::unexpected(databaseRefusal(answered.error()));
    if (!returns)
        return std::nullopt;
    return answered->value_or("[]");
}

LoopbackHttpServer::Answer RowTableRoutes::insert(const Query& query, const QByteArray& userID)
{
    const QJsonDocument document = QJsonDocument::fromJson(query.body);
    const QJsonArray rows = document.isArray() ? document.array() : QJsonArray{document.object()};
    if (!document.isArray() && !document.isObject())
        return refusal(400, "PGRST102", QStringLiteral("Empty or invalid json"));
    const auto columns = bodyColumns(query, rows.at(0).toObject());
    if (!columns)
        return columns.error();
    const QByteArrayList& names = *columns;
    QByteArray sql = "insert into " + query.from() + " (" + names.join(", ") + ") select " + names.join(", ")
                     + " from json_populate_recordset(null::" + query.from() + ", $1::json)";
    if (query.prefers("resolution=merge-duplicates") || query.prefers("resolution=ignore-duplicates")) {
        QByteArrayList sets;
        for (const QByteArray& name : names)
            sets.append(name + " = excluded." + name);
        // As the row-table service does, a merge without a named target merges
        // on the table's primary key.
        const QByteArrayList conflict =
            query.onConflict.isEmpty() ? m_primaryKeys.value(query.table) : query.onConflict;
        const QByteArray target = conflict.isEmpty() ? QByteArray() : " (" + conflict.join(", ") + ')';
        sql += query.prefers("resolution=ignore-duplicates") || conflict.isEmpty()
                   ? " on conflict" + target + " do nothing"
                   : " on conflict" + target + " do update set " + sets.join(", ");
    }
    const auto written = write(query, sql, {QJsonDocument(rows).toJson(QJsonDocument::Compact)}, userID);
    if (!written)
        return written.error();
    Answer reply = Answer::json(201, written->value_or(QByteArray()));
    reply.headers.append({QByteArray("Content-Range"), QByteArray("*/*")});
    return reply;
}

LoopbackHttpServer::Answer RowTableRoutes::update(const Query& query, const QByteArray& userID)
{
    const QJsonDocument document = QJsonDocument::fromJson(query.body);
    if (!document.isObject() || document.object().isEmpty())
        return refusal(400, "PGRST102", QStringLiteral("Empty or invalid json"));
    const auto columns = bodyColumns(query, document.object());
    if (!columns)
        return columns.error();
    const QByteArrayList& names = *columns;
    AccountDatabase::Params params = query.params;
    params.append(query.body);
    const QByteArray sql = "update " + query.from() + " set (" + names.join(", ") + ") = (select " + names.join(", ")
                           + " from json_populate_record(null::" + query.from() + ", $"
                           + QByteArray::number(params.size()) + "::json))" + query.where;
    const auto written = write(query, sql, params, userID);
    if (!written)
        return written.error();
    return *written ? Answer::json(200, **written) : Answer{.status = 204, .headers = {}, .body = {}};
}

LoopbackHttpServer::Answer RowTableRoutes::remove(const Query& query, const QByteArray& userID)
{
    const auto answered = m_database->valueAsUser(userID, "delete from " + query.from() + query.where, query.params);
    if (!answered)
        return databaseRefusal(answered.error());
    return Answer{.status = 204, .headers = {}, .body = {}};
}
