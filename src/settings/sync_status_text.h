#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

// The words of the signed-in sync view that depend only on values: how long
// ago the bench last synced, and how the account's database stands against
// the schema this build needs.
namespace SyncStatusText {

// "Synced 5 minutes ago." and the like, worked out afresh from `now`; the
// first sync's promise when the bench never synced.
QString synced(const std::optional<QDateTime>& last, const QDateTime& now);

enum class SchemaTone { behind, current };

struct SchemaLine {
    QString text;
    SchemaTone tone;
};

// `databaseVersion` is none while no answer came (or the check failed), which
// shows no line; some(none) when the database keeps no migration ledger.
std::optional<SchemaLine> schema(const std::optional<std::optional<qint64>>& databaseVersion, qint64 needed);

// The warning colour of a database behind this build, the same in both looks.
QColor behindAmber();

} // namespace SyncStatusText
