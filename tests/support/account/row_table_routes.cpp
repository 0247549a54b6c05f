/*
 * Answers HTTP requests on tables by turning each into at most one SQL statement, run for the
 * given user, and its JSON result into a reply. create() reads the column and primary key names
 * once, and the columns a request names are checked against that snapshot. answer() parses headers
 * and query string into a Query and passes it to read(), insert(), update() or remove(), the last
 * three of which run their SQL through write(). Placeholders in the conditions count along the
 * Query's parameters, so a value bound later must go after them. A failure travels as a finished
 * Answer, inside std::unexpected where a helper has something else to return.
 */
#include "support/account/row_table_routes.h"

#include "support/account/row_filters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>


namespace {

using Answer = LoopbackHttpServer::Answer;

Answer rowRefusal(int status, const QByteArray& code, const QString& message, const QString& details = {})
{
    // All four keys are present in each refusal: details without text become null, and so does the
    // hint.
    const QJsonObject body{{QStringLiteral("code"), QString::fromLatin1(code)},
                           {QStringLiteral("details"), details.isEmpty() ? QJsonValue() : QJsonValue(details)},
                           {QStringLiteral("hint"), QJsonValue()},
                           {QStringLiteral("message"), message}};
    return Answer::json(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// The status the row-table service gives each kind of database failure.
int statusOf(const QByteArray& sqlState)
{
    // These two have to be tested before the "23" prefix below, which would turn them into 400.
    // Another code of that class, such as 23502, does end there.
    if (sqlState == "23505" || sqlState == "23503")
        return 409;
    if (sqlState == "42501")
        return 403;
    // A table dropped after the service read the schema.
    if (sqlState == "42P01")
        return 404;
    // 42P10: an upsert's conflict target that is no unique key.
    if (sqlState.startsWith("22") || sqlState.startsWith("23") || sqlState == "42703" || sqlState == "42P10")
        return 400;
    return 500;
}

// A refusal of row security is 401 to the anonymous role, which may yet
// sign in, and 403 to a signed-in user.
Answer databaseRefusal(const AccountDatabase::Failure& failure, const QByteArray& userID)
{
    // Tested ahead of statusOf(), which does not know this code and would make it a 500.
    if (failure.code == "PT406")
        return rowRefusal(406, "PGRST116", failure.message, failure.details);
    const int status = failure.code == "42501" && userID.isEmpty() ? 401 : statusOf(failure.code);
    return rowRefusal(status, failure.code, failure.message, failure.details);
}

// A name as an SQL identifier, whatever it holds.
QByteArray quotedName(const QByteArray& name)
{
    // A quote within the name is doubled, so a"b becomes "a""b" and cannot end the identifier
    // early.
    return '"' + QByteArray(name).replace('"', "\"\"") + '"';
}

// A query value as the service decodes it: "+" is a blank, as in a form.
QByteArray decoded(QByteArray text)
{
    // The plus signs go first: an encoded one, "%2B", is then still in its escaped form and comes
    // out as a real plus. "a+b%2Bc" gives "a b+c".
    return QByteArray::fromPercentEncoding(text.replace('+', ' '));
}

// The refusal of a column the table lacks.
Answer unknownColumn(const QByteArray& table, const QByteArray& name)
{
    return rowRefusal(400, "42703",
                   QStringLiteral("column %1.%2 does not exist").arg(QString::fromUtf8(table), QString::fromUtf8(name)));
}

} // namespace

// One request as answer() has parsed it, mostly in ready pieces of SQL. `where` and `order` are
// either empty or start with a blank and their keyword, so they can be appended as they are, while
// `limit` and `offset` are bare numbers. The writes use neither order, limit nor offset.
struct RowTableRoutes::Query {
    QByteArray table;
    QByteArray select = "*";
    QByteArray where;
    QByteArray order;
    QByteArray limit;
    // read() writes an offset into each statement, so there has to be a number even when the
    // request gives none; an empty limit, in contrast, leaves its clause out.
    QByteArray offset = "0";
    // Names already in quotes, in the form m_primaryKeys has too, so that insert() can use either
    // as its conflict target.
    QList<QByteArray> onConflict;
    QByteArrayList prefer;
    // The values behind the placeholders in `where`: the first is $1.
    AccountDatabase::Params params;
    QByteArray body;
    // The columns a write takes from each row, as "columns" names them.
    std::optional<QByteArrayList> columns;
    // Rows asked for as comma-separated text, or as one object.
    bool csv = false;
    bool single = false;

    // The name goes between the quotes unescaped, which relies on answer() having found it among
    // the known tables.
    QByteArray from() const { return "tavrbench.\"" + table + '"'; }
    // Compares whole entries such as "return=representation", not parts of them.
    bool prefers(const QByteArray& word) const { return prefer.contains(word); }
};

std::expected<RowTableRoutes, QString> RowTableRoutes::create(AccountDatabase& database)
{
    // A new project has no tables yet.
    const auto listed = database.value("select coalesce(json_object_agg(table_name, names), '{}') from (select table_name, "
                                       "json_agg(column_name) names from information_schema.columns where "
                                       "table_schema = 'tavrbench' group by table_name) t");
    // Two things can be missing here: the query's success, and a value in its result.
    if (!listed || !*listed)
        return std::unexpected(QStringLiteral("could not list the account's tables"));
    // A key's columns are listed in the order the key declares them. A table without a primary key
    // gets no entry, which insert() later sees as an empty list.
    const auto keyed = database.value(
        "select coalesce(json_object_agg(table_name, names), '{}') from (select c.table_name, json_agg(k.column_name order by "
        "k.ordinal_position) names from information_schema.table_constraints c join "
        "information_schema.key_column_usage k using (constraint_schema, constraint_name, table_name) where "
        "c.table_schema = 'tavrbench' and c.constraint_type = 'PRIMARY KEY' group by c.table_name) t");
    if (!keyed || !*keyed)
        return std::unexpected(QStringLiteral("could not list the account's primary keys"));
    // Column names stay unquoted here, as they are compared with the names in requests; the
    // primary keys below are stored quoted, as they go straight into SQL.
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

// Parsing stops at the first thing it cannot accept and returns that refusal, before the database
// is asked for anything. The method is judged last, so an unsupported one with a bad filter is
// refused for the filter.
LoopbackHttpServer::Answer RowTableRoutes::answer(const Request& request, const QByteArray& table,
                                                  const QByteArray& userID)
{
    const bool reads = request.method == "GET" || request.method == "HEAD";
    // Reads and writes name their schema in different headers. Without the header it counts as
    // "public", which the next check refuses, so a client has to name the schema each time.
    const QByteArray profile = request.headers.value(reads ? "accept-profile" : "content-profile", "public");
    if (profile != "tavrbench")
        return rowRefusal(406, "PGRST106", QStringLiteral("The schema must be one of the following: tavrbench"));
    if (!m_columns.contains(table))
        return rowRefusal(404, "PGRST205",
                       QStringLiteral("Could not find the table 'tavrbench.%1' in the schema cache")
                           .arg(QString::fromUtf8(table)));
    const QSet<QByteArray>& known = m_columns[table];
    Query query{.table = table, .body = request.body};
    // "return=representation, count=exact" becomes two entries. The blank after the comma has to
    // go, or prefers() would not find the second.
    for (const QByteArray& item : request.headers.value("prefer").split(','))
        query.prefer.append(item.trimmed());
    // The quoted form of a column the table has, or none. Names are quoted without escaping, since
    // only those in `known` get that far.
    const auto column = [&](const QByteArray& name) -> std::optional<QByteArray> {
        if (!known.contains(name))
            return std::nullopt;
        return '"' + name + '"';
    };
    const auto unknown = [&](const QByteArray& name) { return unknownColumn(table, name); };
    // Holds references to `known` and query.params: the conditions built below append their values
    // straight to the Query, in the order the query string gives them.
    RowFilters filters(known, query.params);
    const qsizetype question = request.target.indexOf('?');
    QByteArrayList conditions;
    // Split while still encoded, and each half decoded afterwards, so that a "%26" or "%3D" inside
    // a value does not count as a separator.
    for (const QByteArray& item : question < 0 ? QByteArrayList() : request.target.sliced(question + 1).split('&')) {
        const qsizetype equals = item.indexOf('=');
        // Without an equals sign, or with nothing before it, there is no key to act on, and the
        // item is passed over.
        if (equals <= 0)
            continue;
        const QByteArray key = decoded(item.first(equals));
        const QByteArray value = decoded(item.sliced(equals + 1));
        if (key == "select") {
            const auto selected = selectList(table, value);
            if (!selected)
                return selected.error();
            query.select = *selected;
        } else if (key == "order") {
            QByteArrayList terms;
            for (const QByteArray& term : value.split(',')) {
                // "age.desc.nullslast" becomes "age" desc nulls last. The first part has to be a
                // column, and what follows is looked up in a fixed table, so none of the request's
                // own text is copied into the clause.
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
                        return rowRefusal(400, "PGRST100", QStringLiteral("failed to parse order"));
                    sql += modifiers[modifier];
                }
                terms.append(sql);
            }
            query.order = " order by " + terms.join(", ");
        } else if (key == "limit" || key == "offset") {
            bool number = false;
            // Only the check matters here, as the number itself is dropped. The text is later
            // written into the statement, not bound, so "10x" has to be refused at this point.
            value.toLongLong(&number);
            if (!number)
                return rowRefusal(400, "PGRST100", QStringLiteral("failed to parse %1").arg(QString::fromUtf8(key)));
            (key == "limit" ? query.limit : query.offset) = value;
        } else if (key == "columns") {
            QByteArrayList names;
            // These names may stand in double quotes, with a comma inside them, which a plain
            // split would cut through. An empty list is refused as well: it yields one empty name,
            // which no table has.
            for (const QByteArray& name : RowFilters::topLevelItems(value)) {
                const QByteArray bare = RowFilters::unquoted(name.trimmed());
                if (!known.contains(bare))
                    return rowRefusal(400, "PGRST204",
                                   QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                                       .arg(QString::fromUtf8(bare), QString::fromUtf8(table)));
                names.append(quotedName(bare));
            }
            query.columns = names;
        } else if (key == "on_conflict") {
            for (const QByteArray& name : value.split(',')) {
                const auto quoted = column(name.trimmed());
                if (!quoted)
                    return unknown(name);
                query.onConflict.append(*quoted);
            }
        } else if (RowFilters::isLogic(key)) {
            // The key is the joiner and the value its bracketed list, as in or=(a.eq.1,b.eq.2).
            const auto condition = filters.logic(key, value);
            if (!condition)
                return rowRefusal(400, "PGRST100",
                               QStringLiteral("failed to parse logic tree (%1)").arg(QString::fromUtf8(value)));
            conditions.append(*condition);
        } else {
            // A key that is none of the words above has to be a column. A table column called
            // "order" or "limit" therefore cannot be filtered this way, only inside a logic tree.
            const auto quoted = column(key);
            if (!quoted)
                return unknown(key);
            // Double quotes around a plain value belong to the value: name=eq."x" looks for the
            // text with its quotes. In a logic tree the same quotes would be taken off.
            const auto condition = filters.filter(*quoted, value, RowFilters::Operands::asSent);
            if (!condition)
                return rowRefusal(400, "PGRST100",
                               QStringLiteral("failed to parse filter (%1)").arg(QString::fromUtf8(value)));
            conditions.append(*condition);
        }
    }
    // A key may occur more than once, since each occurrence adds a condition: age=gte.18&age=lt.65
    // gives where "age" >= $1 and "age" < $2.
    if (!conditions.isEmpty())
        query.where = " where " + conditions.join(" and ");

    query.csv = request.headers.value("accept").contains("text/csv");
    query.single = request.headers.value("accept").contains("vnd.pgrst.object");
    Answer reply = reads                       ? read(query, userID)
                   : request.method == "POST"  ? insert(query, userID)
                   : request.method == "PATCH" ? update(query, userID)
                   : request.method == "DELETE"
                       ? remove(query, userID)
                       : rowRefusal(405, "PGRST117", QStringLiteral("Unsupported HTTP method: %1")
                                                      .arg(QString::fromLatin1(request.method)));
    // The official client's single(): one object instead of a list, of the
    // rows read or of those a write returns.
    if (query.single && reply.status / 100 == 2 && !reply.body.isEmpty()) {
        // For a write that returns rows, write() has already had them counted within the
        // statement, where a wrong number can still undo the change. For a read the count is first
        // checked here. Replies without a body, such as a 204, never get this far.
        const QJsonArray found = QJsonDocument::fromJson(reply.body).array();
        if (found.size() != 1)
            return rowRefusal(406, "PGRST116", QStringLiteral("Cannot coerce the result to a single JSON object"),
                           QStringLiteral("The result contains %1 rows").arg(found.size()));
        reply.body = QJsonDocument(found.at(0).toObject()).toJson(QJsonDocument::Compact);
    }
    return reply;
}

// Builds the list between "select" and "from". "n:age::text" comes out as "age"::"text" as "n",
// and plain "age" as "age" as "age". The first item that cannot be used ends the whole list with a
// refusal.
std::expected<QByteArray, LoopbackHttpServer::Answer> RowTableRoutes::selectList(const QByteArray& table,
                                                                                const QByteArray& value) const
{
    // Items are "*", "column", "alias:column" and either with a cast,
    // "column::type"; "name(...)" embeds a related table, and these
    // tables name each other by plain ids, with no relationship to
    // follow.
    QByteArrayList items;
    for (const QByteArray& whole : RowFilters::topLevelItems(value)) {
        QByteArray item = whole.trimmed();
        if (item == "*") {
            items.append("*");
            continue;
        }
        const qsizetype colon = item.indexOf(':');
        QByteArray alias;
        // One colon marks an alias, two a cast. In "age::text" the first colon is followed by
        // another, so no alias is taken; in "n:age::text" it is followed by "a", which leaves
        // "age::text" for the steps below.
        if (colon > 0 && item.at(colon + 1) != ':') {
            alias = item.first(colon);
            item = item.sliced(colon + 1);
        }
        if (const qsizetype open = item.indexOf('('); open >= 0) {
            // A hint after "!" is not part of the table's name: "author!inner(name)" is reported
            // as "author".
            const QByteArray related = item.first(open).split('!').front();
            return std::unexpected(
                rowRefusal(400, "PGRST200",
                        QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache")
                            .arg(QString::fromUtf8(table), QString::fromUtf8(related)),
                        QStringLiteral("Searched for a foreign key relationship between '%1' and '%2' in the "
                                       "schema 'tavrbench', but no matches were found.")
                            .arg(QString::fromUtf8(table), QString::fromUtf8(related))));
        }
        // Splitting "age::text" at single colons gives "age", an empty part and "text". That is
        // why a valid cast has three parts with nothing in the middle, and any other number above
        // one is refused.
        const QByteArrayList cast = item.split(':');
        const QByteArray name = cast.front();
        if (!m_columns[table].contains(name))
            return std::unexpected(unknownColumn(table, name));
        QByteArray sql = quotedName(name);
        // The type is not checked against a list; as a quoted identifier it stays a single name,
        // and one the database does not know makes the statement fail there.
        if (cast.size() == 3 && cast[1].isEmpty() && !cast[2].isEmpty())
            sql += "::" + quotedName(cast[2]);
        else if (cast.size() != 1)
            return std::unexpected(rowRefusal(
                400, "PGRST100", QStringLiteral("failed to parse select parameter (%1)").arg(QString::fromUtf8(value))));
        // The alias is free text from the request, so it needs quotedName() with its doubling of
        // quotes.
        items.append(sql + " as " + quotedName(alias.isEmpty() ? name : alias));
    }
    return items.join(", ");
}

// Fetches the rows, their number and, if asked for, the total in one statement, so that all three
// describe the same state of the table. The row query appears several times in the text, but its
// placeholders refer to the same parameters each time.
LoopbackHttpServer::Answer RowTableRoutes::read(const Query& query, const QByteArray& userID)
{
    const bool counted = query.prefers("count=exact");
    const QByteArray rows = "select " + query.select + " from " + query.from() + query.where + query.order
                            + (query.limit.isEmpty() ? QByteArray() : " limit " + query.limit) + " offset "
                            + query.offset;
    // Counts with the conditions but without limit and offset: the number of rows there would be
    // on all pages together. Without "count=exact" it stays null and the range ends in "*".
    const QByteArray total =
        counted ? "(select count(*) from " + query.from() + query.where + ')' : QByteArray("null::bigint");
    // As text, the service writes a line of the first row's names, then each
    // row in the database's own text form of a record, without its brackets.
    const QByteArray found =
        query.csv ? "(coalesce((select string_agg(k, ',') from json_object_keys((select row_to_json(r) from (" + rows +
                        ") r limit 1)) k), '') || chr(10) || coalesce((select string_agg(substring(r::text, 2, "
                        "length(r::text) - 2), chr(10)) from (" + rows + ") r), ''))"
                  : "coalesce((select json_agg(r) from (" + rows + ") r), '[]'::json)";
    const auto answered = m_database->valueAsUser(
        userID, "select json_build_array(" + found + ", (select count(*) from (" + rows + ") r), " + total + ')',
        query.params);
    if (!answered)
        return databaseRefusal(answered.error(), userID);
    // The array holds the rows, the size of this page and the total. A null total reads as 0,
    // which does no harm as `count` is used only when `counted` is set.
    const QJsonArray reply = QJsonDocument::fromJson(answered->value_or("[[],0,null]")).array();
    const qint64 size = reply.at(1).toInteger();
    const qint64 first = query.offset.toLongLong();
    const qint64 count = reply.at(2).toInteger();
    const QByteArray of = counted ? QByteArray::number(count) : QByteArray("*");
    // With 12 rows in all, an offset of 20 is refused. Offset 0 is let through even on an empty
    // table, which simply gives an empty list. Without a count the end is unknown, and an offset
    // beyond it gives an empty list too.
    if (counted && first > 0 && first >= count) {
        Answer refused = rowRefusal(416, "PGRST103", QStringLiteral("Requested range not satisfiable"),
                                 QStringLiteral("An offset of %1 was requested, but there are only %2 rows.")
                                     .arg(first)
                                     .arg(count));
        refused.headers.append({"Content-Range", "*/" + of});
        return refused;
    }
    // Both ends are included: offset 10 with 5 rows is "10-14". An empty page has no last row to
    // name, hence the "*". With a total of 25 the header becomes "10-14/25" and the status 206, as
    // rows are left out.
    const QByteArray range =
        size == 0 ? QByteArray("*") : QByteArray::number(first) + '-' + QByteArray::number(first + size - 1);
    // Like the real service, a counted read that leaves rows out is partial content.
    const bool partial = counted && (first > 0 || first + size < count);
    // The first element differs in kind: for CSV the database returns the finished text as one
    // JSON string, otherwise a nested array that is written out again.
    Answer answer = query.csv ? Answer{.status = partial ? 206 : 200,
                                       .headers = {{"Content-Type", "text/csv; charset=utf-8"}},
                                       .body = reply.at(0).toString().toUtf8()}
                              : Answer::json(partial ? 206 : 200,
                                             QJsonDocument(reply.at(0).toArray()).toJson(QJsonDocument::Compact));
    answer.headers.append({"Content-Range", range + '/' + of});
    return answer;
}

// The quoted names of one row's keys, or a refusal at the first key the table lacks. An empty
// object gives an empty list, not an error, so callers have to deal with that case themselves.
std::expected<QByteArrayList, LoopbackHttpServer::Answer> RowTableRoutes::bodyColumns(const Query& query,
                                                                                     const QJsonObject& row) const
{
    QByteArrayList names;
    for (const QString& key : row.keys()) {
        if (!m_columns[query.table].contains(key.toUtf8()))
            return std::unexpected(rowRefusal(400, "PGRST204",
                                           QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                                               .arg(key, QString::fromUtf8(query.table))));
        names.append('"' + key.toUtf8() + '"');
    }
    return names;
}

// Runs a write and has three outcomes: a refusal, no value when the client did not ask for the
// rows, or the rows as JSON text. `sql` must come without a "returning" clause, since one is added
// here when rows are wanted. The statement then becomes a "with" query, and the select list is
// applied to the full rows it returns, so aliases and casts work as they do in read().
std::expected<std::optional<QByteArray>, LoopbackHttpServer::Answer>
RowTableRoutes::write(const Query& query, const QByteArray& sql, const AccountDatabase::Params& params,
                      const QByteArray& userID)
{
    const bool returns = query.prefers("return=representation");
    // Rows wanted as one object that are not one undo the write.
    const QByteArray rows = query.single ? "case when count(*) = 1 then json_agg(written) else "
                                           "rest.not_one_row(count(*)) end"
                                         : "coalesce(json_agg(written), '[]')";
    // The rows come back in the columns "select" names, as a read gives them.
    const auto answered =
        m_database->valueAsUser(userID,
                                returns ? "with written as (" + sql + " returning *) select " + rows +
                                              " from (select " + query.select + " from written) written"
                                        : sql,
                                params);
    if (!answered)
        return std::unexpected(databaseRefusal(answered.error(), userID));
    if (!returns)
        return std::nullopt;
    return answered->value_or("[]");
}

// Inserts one object or a list of them with a single statement. Conditions from the query string
// play no part: their values are not passed on, which leaves $1 free for the body.
LoopbackHttpServer::Answer RowTableRoutes::insert(const Query& query, const QByteArray& userID)
{
    const QJsonDocument document = QJsonDocument::fromJson(query.body);
    if (!document.isArray() && !document.isObject())
        return rowRefusal(400, "PGRST102", QStringLiteral("Empty or invalid json"));
    const QJsonArray rows = document.isArray() ? document.array() : QJsonArray{document.object()};
    // Used both for the empty list and after a real insert, so the two replies have the same
    // status and headers.
    const auto created = [&](const QByteArray& body) {
        Answer reply = Answer::json(201, body);
        reply.headers.append({QByteArray("Content-Range"), QByteArray("*/*")});
        return reply;
    };
    // Nothing to insert is done at once, and returns no rows.
    if (rows.isEmpty())
        return created(query.prefers("return=representation") ? QByteArray("[]") : QByteArray());
    // The columns named by "columns" are taken from every row, a key of a row
    // that they do not name is left out; without it, the first row's keys.
    const auto columns = query.columns ? std::expected<QByteArrayList, Answer>(*query.columns)
                                       : bodyColumns(query, rows.at(0).toObject());
    if (!columns)
        return columns.error();
    const QByteArrayList& names = *columns;
    // Reached when the first row is {} and "columns" is not given: there would be no column to
    // insert into.
    if (names.isEmpty())
        return rowRefusal(400, "PGRST102", QStringLiteral("Empty or invalid json"));
    // The database itself turns the JSON into rows of the table's type, so values need no
    // conversion here. A listed column that a row does not have is inserted as null, not as the
    // column's default.
    QByteArray sql = "insert into " + query.from() + " (" + names.join(", ") + ") select " + names.join(", ")
                     + " from json_populate_recordset(null::" + query.from() + ", $1::json)";
    if (query.prefers("resolution=merge-duplicates") || query.prefers("resolution=ignore-duplicates")) {
        QByteArrayList sets;
        // Takes each written column from the new row, so a merge changes those columns and leaves
        // the others of the existing row alone.
        for (const QByteArray& name : names)
            sets.append(name + " = excluded." + name);
        // As the row-table service does, a merge without a named target merges
        // on the table's primary key.
        const QByteArrayList conflict =
            query.onConflict.isEmpty() ? m_primaryKeys.value(query.table) : query.onConflict;
        const QByteArray target = conflict.isEmpty() ? QByteArray() : " (" + conflict.join(", ") + ')';
        // An update needs a conflict target, so without a primary key or "on_conflict" a merge
        // falls back to "do nothing". Otherwise a body with "id" and "name" on key "id" ends in on
        // conflict ("id") do update set "id" = excluded."id", "name" = excluded."name". If both
        // resolutions are asked for, ignoring wins.
        sql += query.prefers("resolution=ignore-duplicates") || conflict.isEmpty()
                   ? " on conflict" + target + " do nothing"
                   : " on conflict" + target + " do update set " + sets.join(", ");
    }
    // Sends `rows` rather than the body as received, because json_populate_recordset() needs an
    // array and a single object has been wrapped into one.
    const auto written = write(query, sql, {QJsonDocument(rows).toJson(QJsonDocument::Compact)}, userID);
    if (!written)
        return written.error();
    return created(written->value_or(QByteArray()));
}

LoopbackHttpServer::Answer RowTableRoutes::update(const Query& query, const QByteArray& userID)
{
    const QJsonDocument document = QJsonDocument::fromJson(query.body);
    // An array is refused too, as one set of values applies to all the rows that match. An empty
    // object would leave no columns to set.
    if (!document.isObject() || document.object().isEmpty())
        return rowRefusal(400, "PGRST102", QStringLiteral("Empty or invalid json"));
    const auto columns = bodyColumns(query, document.object());
    if (!columns)
        return columns.error();
    const QByteArrayList& names = *columns;
    AccountDatabase::Params params = query.params;
    // The conditions already use $1 up to the number of filter values, so the body goes last. Put
    // in front, it would shift each of them by one.
    params.append(query.body);
    // For age=gte.18 and the body {"name":"x"} this sets ("name") = (select "name" from
    // json_populate_record(..., $2::json)) where "age" >= $1. The same list stands on both sides,
    // so the order of the keys does not matter. Without conditions, the update is not limited to
    // particular rows.
    const QByteArray sql = "update " + query.from() + " set (" + names.join(", ") + ") = (select " + names.join(", ")
                           + " from json_populate_record(null::" + query.from() + ", $"
                           + QByteArray::number(params.size()) + "::json))" + query.where;
    const auto written = write(query, sql, params, userID);
    if (!written)
        return written.error();
    // Matching no row is still a success: "[]" with 200 if rows were asked for, otherwise 204
    // without a body.
    return *written ? Answer::json(200, **written) : Answer{.status = 204, .headers = {}, .body = {}};
}

LoopbackHttpServer::Answer RowTableRoutes::remove(const Query& query, const QByteArray& userID)
{
    // The filter values are the only parameters and keep their numbers. With no condition `where`
    // is empty, and the statement covers each row the user may delete.
    const auto removed = write(query, "delete from " + query.from() + query.where, query.params, userID);
    if (!removed)
        return removed.error();
    return *removed ? Answer::json(200, **removed) : Answer{.status = 204, .headers = {}, .body = {}};
}
