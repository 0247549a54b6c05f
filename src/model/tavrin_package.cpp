#include "model/tavrin_package.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

std::expected<QList<TavrinPackage*>, StoreError> TavrinPackage::ofProject(const QString& project,
                                                                          const ModelContext& context)
{
    if (context.hasChanges(entityDescription()))
        return context.fetch<TavrinPackage>(
            [&project](const TavrinPackage& package) { return package.projects().contains(project); });
    // The list is kept as a JSON array of texts, so the name as one of its
    // texts narrows the rows fast; memory then judges those few exactly.
    const QString asText = QString::fromUtf8(QJsonDocument(QJsonArray{project}).toJson(QJsonDocument::Compact));
    auto candidates = context.fetchStoredRows<TavrinPackage>(
        QStringLiteral("SELECT rowid FROM \"TavrinPackage\" WHERE instr(\"projects\", ?1) > 0"),
        {asText.mid(1, asText.size() - 2)});
    if (candidates)
        candidates->removeIf(
            [&project](const TavrinPackage* package) { return !package->projects().contains(project); });
    return candidates;
}

TavrinPackage::TavrinPackage(QUuid id, QString packageName)
    : m_id(id), m_packageName(std::move(packageName)), m_fetchedAt(QDateTime::currentDateTimeUtc())
{}

std::optional<QString> TavrinPackage::installedRange() const
{
    if (m_versionsByRepo.isEmpty())
        return m_installedVersion;
    const QStringList versions = m_versionsByRepo.values();
    const QSet<QString> distinct(versions.cbegin(), versions.cend());
    if (distinct.size() == 1)
        return *distinct.cbegin();
    return QStringLiteral("%1 versions").arg(distinct.size());
}

std::optional<PackageBump> TavrinPackage::bump() const
{
    if (m_skippedVersion && m_latestVersion && *m_skippedVersion == *m_latestVersion)
        return std::nullopt;
    if (m_versionsByRepo.isEmpty())
        return bumpBetween(m_installedVersion, m_latestVersion);
    QList<std::optional<PackageBump>> bumps;
    for (const QString& version : m_versionsByRepo)
        bumps.append(bumpBetween(version, m_latestVersion));
    return largestBump(bumps);
}

const EntityDescription& TavrinPackage::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("TavrinPackage"), [] { return ModelObject::make<TavrinPackage>(LoadingTag{}); },
        {attribute("id", &TavrinPackage::m_id), attribute("name", &TavrinPackage::m_name),
         attribute("packageName", &TavrinPackage::m_packageName), attribute("registry", &TavrinPackage::m_registry),
         attribute("installedVersion", &TavrinPackage::m_installedVersion),
         attribute("latestVersion", &TavrinPackage::m_latestVersion),
         attribute("versionsByRepo", &TavrinPackage::m_versionsByRepo),
         attribute("skippedVersion", &TavrinPackage::m_skippedVersion), attribute("homepage", &TavrinPackage::m_homepage),
         attribute("summary", &TavrinPackage::m_summary), attribute("projects", &TavrinPackage::m_projects),
         attribute("lastChecked", &TavrinPackage::m_lastChecked), attribute("fetchedAt", &TavrinPackage::m_fetchedAt)});
    return description;
}
