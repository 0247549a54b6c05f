#include "settings/sync_status_text.h"

#include "model/short_month_day.h"
#include "settings/ago_text.h"
#include "platform/calendar.h"

#include <QStringList>

#include <algorithm>

namespace SyncStatusText {
namespace {

// The steps that make policies on the platform's own tables, which some
// projects refuse in the SQL editor, with what waits for each.
struct PolicyStep {
    qint64 version;
    const char* waiting;
};
constexpr PolicyStep policySteps[] = {{35, "attachments\u2019 files"}, {36, "the phone link"}};

// The line for a database whose only missing steps are policy steps: what
// does not work without them, and the README's way when the platform
// refuses them. None when another step is missing too.
std::optional<QString> missingPolicies(qint64 version, qint64 needed)
{
    QStringList files, waiting;
    for (qint64 step = version + 1; step <= needed; ++step) {
        const auto policy = std::ranges::find(policySteps, step, &PolicyStep::version);
        if (policy == std::end(policySteps))
            return std::nullopt;
        files.append(QStringLiteral("%1").arg(step, 3, 10, QLatin1Char('0')));
        waiting.append(QString::fromUtf8(policy->waiting));
    }
    return QStringLiteral("Database %1 \u00b7 app %2. Everything syncs but %3. Run %4 in the SQL editor; if the "
                          "platform refuses (\u201cmust be owner of table\u201d), make the policies listed there in "
                          "the dashboard\u2019s policy editor, each as written, then run %4 again.")
        .arg(version)
        .arg(needed)
        .arg(waiting.join(QStringLiteral(" and ")), files.join(QStringLiteral(" and ")));
}

} // namespace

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
        if (const std::optional<QString> policies = missingPolicies(*version, needed))
            return SchemaLine{*policies, SchemaTone::behind};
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
