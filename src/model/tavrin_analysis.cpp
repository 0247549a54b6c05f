#include "model/tavrin_analysis.h"

TavrinAnalysis::TavrinAnalysis(QUuid id, QString repo, QString packageName)
    : id_(id), repo_(std::move(repo)), packageName_(std::move(packageName)), fetchedAt_(QDateTime::currentDateTimeUtc())
{}

UpgradeState TavrinAnalysis::state() const
{
    return fromRawText<UpgradeState>(stateRaw_).value_or(UpgradeState::unknown);
}

const EntityDescription& TavrinAnalysis::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("TavrinAnalysis"), [] { return ModelObject::make<TavrinAnalysis>(LoadingTag{}); },
        {attribute("id", &TavrinAnalysis::id_), attribute("repo", &TavrinAnalysis::repo_),
         attribute("packageName", &TavrinAnalysis::packageName_), attribute("registry", &TavrinAnalysis::registry_),
         attribute("currentVersion", &TavrinAnalysis::currentVersion_),
         attribute("targetVersion", &TavrinAnalysis::targetVersion_), attribute("stateRaw", &TavrinAnalysis::stateRaw_),
         attribute("blockers", &TavrinAnalysis::blockers_), attribute("upgradePlan", &TavrinAnalysis::upgradePlan_),
         attribute("unknownReason", &TavrinAnalysis::unknownReason_),
         attribute("batchSafe", &TavrinAnalysis::batchSafe_),
         attribute("manifestUpdates", &TavrinAnalysis::manifestUpdates_),
         attribute("dependencyKind", &TavrinAnalysis::dependencyKind_),
         attribute("fetchedAt", &TavrinAnalysis::fetchedAt_)});
    return description;
}
