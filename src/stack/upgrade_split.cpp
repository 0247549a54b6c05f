/*
 * Deals a project's package cards into the five lists of an UpgradeSplit, copying each card into
 * at most one, and then sorts the lists. The list is picked from the card's jump, skipped version,
 * registry and upgrade state. Cards are appended in input order and sorted afterwards with a
 * stable sort, so cards that tie on jump and name keep the order they came in.
 */
#include "stack/upgrade_split.h"

#include "platform/name_order.h"
#include "stack/registry_search.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QList<CardPackage>* groupOf(UpgradeSplit& split, const CardPackage& card, RepoKnown hasRepo)
{
    // A skip holds only for the version it names: with 2.0.0 skipped and 2.0.0 the latest the card
    // is left out, and once 2.1.0 is the latest it is grouped again.
    if (!card.bump || (card.skippedVersion && card.skippedVersion == card.latestVersion) ||
        card.registry == u"runtime"_s)
        return nullptr;
    // A card without a state waits for a check only if the repository is known and the registry's
    // coverage is analyzed; failing either, it is merely behind.
    if (!card.state) {
        const bool analysed = RegistrySearch::coverage(card.registry) == RegistryCoverage::analyzed;
        return hasRepo == RepoKnown::yes && analysed ? &split.needsCheck : &split.behind;
    }
    switch (*card.state) {
    case UpgradeState::clear:
        return card.batchSafe ? &split.ready : &split.readySeparately;
    case UpgradeState::blockedWithPath:
    case UpgradeState::blockedNoPath:
        return &split.blocked;
    case UpgradeState::unknown:
        return &split.needsCheck;
    }
    return &split.behind;
}

// Majors first, cards without a jump last.
int cardBumpRank(const std::optional<PackageBump>& bump)
{
    return bump ? int(*bump) : 3;
}

void sortGroup(QList<CardPackage>& group, const NameOrder& order)
{
    std::ranges::stable_sort(group, [&order](const CardPackage& a, const CardPackage& b) {
        const int rankA = cardBumpRank(a.bump);
        const int rankB = cardBumpRank(b.bump);
        if (rankA != rankB)
            return rankA < rankB;
        return order(a.name, b.name);
    });
}

} // namespace

UpgradeSplit::UpgradeSplit(const QList<CardPackage>& packages, RepoKnown hasRepo)
{
    for (const CardPackage& card : packages) {
        if (QList<CardPackage>* group = groupOf(*this, card, hasRepo))
            group->append(card);
    }
    const NameOrder order;
    for (QList<CardPackage>* group : {&ready, &readySeparately, &blocked, &needsCheck, &behind})
        sortGroup(*group, order);
}

bool UpgradeSplit::isEmpty() const
{
    return !hasReady() && blocked.isEmpty() && needsCheck.isEmpty() && behind.isEmpty();
}
