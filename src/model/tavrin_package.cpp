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
    : id_(id), packageName_(std::move(packageName)), fetchedAt_(QDateTime::currentDateTimeUtc())
{}

std::optional<QString> TavrinPackage::installedRange() const
{
    if (versionsByRepo_.isEmpty())
        return installedVersion_;
    const QStringList versions = versionsByRepo_.values();
    const QSet<QString> distinct(versions.cbegin(), versions.cend());
    if (distinct.size() == 1)
        return *distinct.cbegin();
    return QStringLiteral("%1 versions").arg(distinct.size());
}

std::optional<PackageBump> TavrinPackage::bump() const
{
    if (skippedVersion_ && latestVersion_ && *skippedVersion_ == *latestVersion_)
        return std::nullopt;
    if (versionsByRepo_.isEmpty())
        return bumpBetween(installedVersion_, latestVersion_);
    QList<std::optional<PackageBump>> bumps;
    for (const QString& version : versionsByRepo_)
        bumps.append(bumpBetween(version, latestVersion_));
    return largestBump(bumps);
}

const EntityDescription& TavrinPackage::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("TavrinPackage"), [] { return ModelObject::make<TavrinPackage>(LoadingTag{}); },
        {attribute("id", &TavrinPackage::id_), attribute("name", &TavrinPackage::name_),
         attribute("packageName", &TavrinPackage::packageName_), attribute("registry", &TavrinPackage::registry_),
         attribute("installedVersion", &TavrinPackage::installedVersion_),
         attribute("latestVersion", &TavrinPackage::latestVersion_),
         attribute("versionsByRepo", &TavrinPackage::versionsByRepo_),
         attribute("skippedVersion", &TavrinPackage::skippedVersion_), attribute("homepage", &TavrinPackage::homepage_),
         attribute("summary", &TavrinPackage::summary_), attribute("projects", &TavrinPackage::projects_),
         attribute("lastChecked", &TavrinPackage::lastChecked_), attribute("fetchedAt", &TavrinPackage::fetchedAt_)});
    return description;
}
