#include "forge/repository_summary.h"

#include "forge/wire_reader.h"
#include "model/distant_past.h"
#include "platform/counted_text.h"

#include <algorithm>

namespace {

QString pushAge(qint64 seconds)
{
    if (seconds < 3600)
        return QStringLiteral("Pushed just now");
    const QString pushed = QStringLiteral("Pushed ");
    if (seconds < 86400)
        return pushed + countedText(seconds / 3600, u"hour", u"hours") + QStringLiteral(" ago");
    if (seconds < 1209600)
        return pushed + countedText(seconds / 86400, u"day", u"days") + QStringLiteral(" ago");
    if (seconds < 5184000)
        return pushed + countedText(seconds / 604800, u"week", u"weeks") + QStringLiteral(" ago");
    return pushed + countedText(seconds / 2592000, u"month", u"months") + QStringLiteral(" ago");
}

} // namespace

QString RepositorySummary::statusLine(const QDateTime& now) const
{
    if (packagesOnly)
        return QStringLiteral("Packages only. No login on this computer can reach it.");
    const QString branch = defaultBranchName.value_or(QStringLiteral("main"));
    if (!pushedAt)
        return branch;
    return pushAge(pushedAt->secsTo(now)) + QStringLiteral(" · ") + branch;
}

void RepositorySummary::sortForPicker(QList<RepositorySummary>& repositories)
{
    std::stable_sort(repositories.begin(), repositories.end(),
                     [](const RepositorySummary& a, const RepositorySummary& b) {
                         if (a.isArchived != b.isArchived)
                             return !a.isArchived;
                         return a.pushedAt.value_or(distantPast()) > b.pushedAt.value_or(distantPast());
                     });
}

RepositorySummary RepositorySummary::read(WireReader& reader, const QJsonObject& object)
{
    RepositorySummary summary{
        .id = reader.text(object, QLatin1StringView("id")),
        .name = reader.text(object, QLatin1StringView("name")),
        .ownerLogin = reader.text(reader.object(object, QLatin1StringView("owner")), QLatin1StringView("login")),
        .isPrivate = reader.flag(object, QLatin1StringView("isPrivate")),
        .isArchived = reader.flag(object, QLatin1StringView("isArchived")),
        .pushedAt = reader.optionalDate(object, QLatin1StringView("pushedAt")),
        .repositoryDescription = reader.optionalText(object, QLatin1StringView("description")),
        .defaultBranchName = std::nullopt,
        .packagesOnly = false,
    };
    if (const auto branch = reader.optionalObject(object, QLatin1StringView("defaultBranchRef")))
        summary.defaultBranchName = reader.text(*branch, QLatin1StringView("name"));
    return summary;
}
