/*
 * Tells from the text of a backend refusal whether the database is behind this build, and prepares
 * such texts for the log. Classifying an error first looks for a marker of a missing migration,
 * then tries to read the missing name out of the same text, and finally logs the refusal and swaps
 * the error for the problem. Errors that fit no marker come back unchanged.
 */
#include "cloud/migration_refusal.h"

#include "platform/json_reader.h"
#include "platform/log.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace CloudStore {

std::optional<Problem> missingMigration(const SupabaseError& error)
{
    if (error.kind != SupabaseError::Kind::rejected || (error.status != 400 && error.status != 404) || !error.message)
        return std::nullopt;
    static const QStringList markers{
        QStringLiteral("received_at"), QStringLiteral("notes"),     QStringLiteral("settings"),
        QStringLiteral("source"),      QStringLiteral("repeats_every"), QStringLiteral("sort_index"),
        QStringLiteral("task_id"),     QStringLiteral("next_kind"), QStringLiteral("PGRST204"),
        QStringLiteral("PGRST205"),    QStringLiteral("42703")};
    // The markers only decide that a migration is missing. The name is read separately by its
    // wording, so the problem can come without one.
    for (const QString& marker : markers)
        if (error.message->contains(marker, Qt::CaseSensitive))
            return Problem::needsMigration(missingName(*error.message));
    return std::nullopt;
}

std::optional<QString> missingName(const QString& message)
{
    // Captures the column first and the table second, so the result is put together in reverse:
    // "Could not find the 'due' column of 'tasks'" gives "tasks.due".
    static const QRegularExpression column(QStringLiteral("Could not find the '([^']+)' column of '([^']+)'"));
    // A schema before the table name is matched but not captured: 'public.tasks' gives "tasks".
    static const QRegularExpression table(QStringLiteral("Could not find the table '(?:[^'.]+\\.)?([^']+)'"));
    static const QRegularExpression qualified(QStringLiteral("column ([A-Za-z_]+\\.[A-Za-z_]+) does not exist"));
    if (const QRegularExpressionMatch found = column.match(message); found.hasMatch())
        return found.captured(2) + QLatin1Char('.') + found.captured(1);
    if (const QRegularExpressionMatch found = table.match(message); found.hasMatch())
        return found.captured(1);
    if (const QRegularExpressionMatch found = qualified.match(message); found.hasMatch())
        return found.captured(1);
    return std::nullopt;
}

SyncError classify(SyncError error)
{
    const SupabaseError* refusal = error.backend();
    if (!refusal)
        return error;
    std::optional<Problem> problem = missingMigration(*refusal);
    if (!problem)
        return error;
    // Logged before the swap, since the returned error is built from the problem alone, without
    // the status and text.
    qCCritical(lcCloud).noquote() << QStringLiteral("Refused as a missing migration (%1): %2")
                                         .arg(refusal->status)
                                         .arg(refusalForLog(refusal->message));
    return SyncError{*problem};
}

bool namesTriggerFault(const QString& text)
{
    // The optional backslash before each quote lets one pattern match both record "new" and record
    // \"new\".
    static const QRegularExpression pattern(QStringLiteral(R"(record \\?"(new|old)\\?" has no field)"));
    return pattern.match(text).hasMatch();
}

QString refusalForLog(const std::optional<QString>& body)
{
    if (!body)
        return {};
    const auto read = JsonReader::object(body->toUtf8());
    if (!read)
        // Not the row service's refusal record: a proxy's page or plain text,
        // which holds no row; kept short all the same.
        return body->left(200);
    const QJsonObject& object = *read;
    const QString code = object.value(QStringLiteral("code")).toString();
    const QString message = object.value(QStringLiteral("message")).toString();
    return code.isEmpty() ? message : code + QLatin1Char(' ') + message;
}

} // namespace CloudStore
