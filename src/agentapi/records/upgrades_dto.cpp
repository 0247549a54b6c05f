/*
 * Sorts a project's upgrade report into four lists of package records with their counts, plus one
 * shared command for the batch. Briefings are grouped by package once and then looked up for each
 * card, so every record is built from its own package's notes. Packages that are ready carry a
 * command of their own where one can be made; blocked and unjudged ones never do.
 */
#include "agentapi/records/upgrades_dto.h"

#include "agentapi/records/json_list.h"
#include "model/tavrin_briefing.h"
#include "stack/upgrade_command.h"
#include "stack/upgrade_report.h"

#include <QHash>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Commands = AgentAPI::UpgradeDTO::Commands;
// The briefings of each package, by name and registry.
using BriefingsByPackage = QHash<std::pair<QString, QString>, QList<TavrinBriefing*>>;

// Name and registry together make the key, so packages that share a name in two registries keep
// their notes apart. Within a group the incoming order stays.
BriefingsByPackage byPackage(const QList<TavrinBriefing*>& briefings)
{
    BriefingsByPackage grouped;
    for (TavrinBriefing* briefing : briefings)
        grouped[{briefing->name(), briefing->registry()}].append(briefing);
    return grouped;
}

QList<AgentAPI::UpgradeDTO> records(const QList<CardPackage>& cards, Commands commands,
                                    const BriefingsByPackage& briefings)
{
    QList<AgentAPI::UpgradeDTO> list;
    list.reserve(cards.size());
    // A package without briefings gets an empty list from the lookup, and its record then has no
    // briefing.
    for (const CardPackage& card : cards)
        list.append(AgentAPI::UpgradeDTO(card, commands, briefings.value({card.name, card.registry})));
    return list;
}

} // namespace

AgentAPI::UpgradesDTO::UpgradesDTO(const QString& projectName, const UpgradeReport& report,
                                   const QList<TavrinBriefing*>& briefings)
    : project(projectName), repo(report.repo), tavrinProject(report.tavrinProject),
      note(u"Verdicts are Tavrin's, from its last scan of the lockfile. Run the command in the working copy, then let "
           u"a scan confirm."_s)
{
    const UpgradeSplit& split = report.split;
    // Both groups lack a verdict and are reported as one list, those that need a check first.
    const QList<CardPackage> unjudgedCards = split.needsCheck + split.behind;
    ready = int(split.ready.size() + split.readySeparately.size());
    blocked = int(split.blocked.size());
    unjudged = int(unjudgedCards.size());
    // Counts all the groups, not just the split's own list of the same name: 3 in the batch, 1
    // separate, 2 blocked and 4 unjudged give ready 4 and behind 10.
    behind = ready + blocked + unjudged;
    // Only npm takes a batch on one line; ready packages of other registries
    // carry their own command.
    batchCommand = UpgradeCommand::batchCommand(split.ready, u"npm"_s);
    // Each package picks its jump from its own briefings, in the order fetched.
    const BriefingsByPackage ownBriefings = byPackage(briefings);
    batch = records(split.ready, Commands::given, ownBriefings);
    separately = records(split.readySeparately, Commands::given, ownBriefings);
    // Leaving the command out keeps an agent from running an upgrade that is blocked or has no
    // verdict yet.
    blockedPackages = records(split.blocked, Commands::leftOut, ownBriefings);
    unjudgedPackages = records(unjudgedCards, Commands::leftOut, ownBriefings);
}

QJsonObject AgentAPI::UpgradesDTO::toJson() const
{
    QJsonObject object{{u"project"_s, project},
                       {u"tavrinProject"_s, tavrinProject},
                       {u"behind"_s, behind},
                       {u"ready"_s, ready},
                       {u"blocked"_s, blocked},
                       {u"unjudged"_s, unjudged},
                       {u"batch"_s, jsonList(batch)},
                       {u"separately"_s, jsonList(separately)},
                       {u"blockedPackages"_s, jsonList(blockedPackages)},
                       {u"unjudgedPackages"_s, jsonList(unjudgedPackages)},
                       {u"note"_s, note}};
    insertPresent(object, u"repo"_s, repo);
    insertPresent(object, u"batchCommand"_s, batchCommand);
    return object;
}
