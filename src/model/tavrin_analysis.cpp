#include "model/tavrin_analysis.h"

TavrinAnalysis::TavrinAnalysis(QUuid id, QString repo, QString packageName)
    : m_id(id), m_repo(std::move(repo)), m_packageName(std::move(packageName)), m_fetchedAt(QDateTime::currentDateTimeUtc())
{}

UpgradeState TavrinAnalysis::state() const
{
    return fromRawText<UpgradeState>(m_stateRaw).value_or(UpgradeState::unknown);
}

const EntityDescription& TavrinAnalysis::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("TavrinAnalysis"), [] { return ModelObject::make<TavrinAnalysis>(LoadingTag{}); },
        {attribute("id", &TavrinAnalysis::m_id), attribute("repo", &TavrinAnalysis::m_repo),
         attribute("packageName", &TavrinAnalysis::m_packageName), attribute("registry", &TavrinAnalysis::m_registry),
         attribute("currentVersion", &TavrinAnalysis::m_currentVersion),
         attribute("targetVersion", &TavrinAnalysis::m_targetVersion), attribute("stateRaw", &TavrinAnalysis::m_stateRaw),
         attribute("blockers", &TavrinAnalysis::m_blockers), attribute("upgradePlan", &TavrinAnalysis::m_upgradePlan),
         attribute("unknownReason", &TavrinAnalysis::m_unknownReason),
         attribute("batchSafe", &TavrinAnalysis::m_batchSafe),
         attribute("manifestUpdates", &TavrinAnalysis::m_manifestUpdates),
         attribute("dependencyKind", &TavrinAnalysis::m_dependencyKind),
         attribute("fetchedAt", &TavrinAnalysis::m_fetchedAt)});
    return description;
}
