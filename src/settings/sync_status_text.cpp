#include "settings/sync_status_text.h"

#include "model/short_month_day.h"
#include "settings/ago_text.h"
#include "platform/calendar.h"

namespace SyncStatusText {

QString synced(const std::optional<QDateTime>& last, const QDateTime& now)
{
    if (!last)
        return QStringLiteral("Not synced yet. The first one copies everything on this computer up.");
    const qint64 seconds = last->secsTo(now);
    if (seconds < 90)
        return QStringLiteral("Synced a moment ago.");
    if (seconds < 86400)
        return QStringLiteral("Synced ") + agoText(seconds) + u'.';
    return QStringLiteral("Synced %1.").arg(shortMonthDay(*last, Calendar::current()));
}

std::optional<SchemaLine> schema(const std::optional<std::optional<qint64>>& databaseVersion, qint64 needed)
{
    if (!databaseVersion)
        return std::nullopt;
    const std::optional<qint64>& version = *databaseVersion;
    if (!version)
        return SchemaLine{QStringLiteral("The database has no migration ledger, so it is behind this build. Run the "
                                         "files in Supabase/ from 022 to %1 in the SQL editor.")
                              .arg(needed),
                          SchemaTone::behind};
    if (*version < needed)
        return SchemaLine{
            QStringLiteral("Database %1 \u00b7 app %2. Run the files in Supabase/ after %1 in the SQL editor, then "
                           "sync again.")
                .arg(*version)
                .arg(needed),
            SchemaTone::behind};
    return SchemaLine{QStringLiteral("Database %1 \u00b7 app %2").arg(*version).arg(needed), SchemaTone::current};
}

QColor behindAmber()
{
    return QColor(232, 160, 32);
}

} // namespace SyncStatusText
