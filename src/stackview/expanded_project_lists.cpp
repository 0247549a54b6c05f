#include "stackview/expanded_project_lists.h"

#include "model/project.h"
#include "model/remote_source.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"
#include "model/tavrin_service.h"
#include "platform/counted_text.h"
#include "platform/name_order.h"
#include "platform/store/model_context.h"
#include "stack/upgrade_command.h"
#include "status/service_def.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

template <class T> QList<T*> liveRows(const ModelContext& context)
{
    QList<T*> rows = context.fetch<T>().value_or(QList<T*>());
    rows.removeIf([](const T* row) { return row->isDeleted(); });
    return rows;
}

// Sorted by keys made once per name: an account watches thousands of
// packages, and a collation per comparison would be felt.
template <class T, class Name> void sortByName(QList<T>& items, const NameOrder& order, Name name)
{
    QList<std::pair<QByteArray, T>> keyed;
    keyed.reserve(items.size());
    for (T& item : items)
        keyed.append({order.key(name(item)), std::move(item)});
    std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) { return a.first < b.first; });
    items.clear();
    for (auto& [key, item] : keyed)
        items.append(std::move(item));
}

} // namespace

ExpandedProjectLists ExpandedProjectLists::of(const ModelContext& context, const QString& projectName,
                                              const std::optional<QString>& repo)
{
    const NameOrder order;
    ExpandedProjectLists lists;
    const QList<TavrinAnalysis*> analyses = liveRows<TavrinAnalysis>(context);
    for (TavrinPackage* package : liveRows<TavrinPackage>(context)) {
        if (package->projects().contains(projectName))
            lists.attached.append(CardPackage::build(*package, projectName, repo, analyses));
        else if (package->registry() != "runtime"_L1)
            lists.addablePackages.append({package->id(), package->packageName()});
    }
    sortByName(lists.attached, order, [](const CardPackage& card) { return card.name; });

    for (TavrinService* service : liveRows<TavrinService>(context)) {
        const QString name = ServiceDef::forID(service->serviceID()).name;
        if (service->projects().contains(projectName))
            lists.services.append(ServiceSnapshot(*service));
        else
            lists.addableServices.append({service->id(), name});
    }
    sortByName(lists.services, order,
               [](const ServiceSnapshot& service) { return ServiceDef::forID(service.serviceID).name; });
    sortByName(lists.addableServices, order, [](const Choice& choice) { return choice.name; });

    for (const CardPackage& card : lists.attached) {
        if (isReady(card))
            (card.batchSafe ? lists.batchReady : lists.oneAtATime).append(card);
    }
    lists.npmBatch = UpgradeCommand::batchCommand(lists.batchReady, u"npm"_s);
    for (const CardPackage& card : lists.batchReady) {
        if (!lists.isInBatch(card))
            lists.readyOnTheirOwn.append(card);
    }
    return lists;
}

QList<ExpandedProjectLists::Choice> ExpandedProjectLists::byName(QList<Choice> choices)
{
    sortByName(choices, NameOrder(), [](const Choice& choice) { return choice.name; });
    return choices;
}

bool ExpandedProjectLists::isInBatch(const CardPackage& card) const
{
    return npmBatch && card.registry == "npm"_L1 && !card.to.isEmpty() &&
           std::ranges::any_of(batchReady, [&card](const CardPackage& ready) { return ready.id == card.id; });
}

bool ExpandedProjectLists::isSkipped(const CardPackage& card)
{
    return card.skippedVersion && card.latestVersion && *card.skippedVersion == *card.latestVersion;
}

bool ExpandedProjectLists::isReady(const CardPackage& card)
{
    return card.bump && !isSkipped(card) && card.state == UpgradeState::clear;
}

std::optional<PackageBump> ExpandedProjectLists::tone(const CardPackage& card)
{
    return isSkipped(card) ? std::nullopt : card.bump;
}

std::optional<QString> ExpandedProjectLists::singleCommand(const CardPackage& card)
{
    // A registry without a package manager has no line to run, only a word.
    if (!isReady(card) || card.to.isEmpty() || !UpgradeCommand::hasManager(card.registry))
        return std::nullopt;
    const auto command = UpgradeCommand::command(UpgradeStep{card.name, card.from, card.to, std::nullopt}, card.registry);
    return command ? std::optional(*command) : std::nullopt;
}

bool ExpandedProjectLists::canBrief(const CardPackage& card)
{
    return card.bump && (card.registry == "npm"_L1 || card.registry == "pypi"_L1) && card.from && card.latestVersion;
}

bool ExpandedProjectLists::isExpandable(const CardPackage& card)
{
    return canBrief(card) || singleCommand(card).has_value();
}

QStringList ExpandedProjectLists::facts(const RepoFacts& facts, qsizetype packageCount)
{
    QStringList chips;
    if (facts.repo)
        chips.append(*facts.repo);
    // A QMap walks its keys in code-point order already.
    for (auto entry = facts.runtime.cbegin(); entry != facts.runtime.cend(); ++entry)
        chips.append(entry.key() + u' ' + entry.value());
    chips.append(facts.lockfiles);
    if (!facts.missingLockfileFor.isEmpty())
        chips.append(u"no lockfile"_s);
    chips.append(countedText(packageCount, u"package", u"packages"));
    return chips;
}

Project* ExpandedProjectLists::benchProject(const ModelContext& context, const std::optional<QString>& repo)
{
    if (!repo)
        return nullptr;
    const QString wanted = repo->toLower();
    for (Project* project : context.fetch<Project>().value_or(QList<Project*>())) {
        const RemoteSource* remote = project->remote();
        if (!project->isDeleted() && project->stage() != Stage::done && remote && !remote->isDeleted() &&
            remote->key().toLower() == wanted)
            return project;
    }
    return nullptr;
}
