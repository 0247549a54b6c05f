/*
 * Builds the report of one repository from the caches: the key finds the project reference, its
 * name finds the packages, and the key again finds the analyses. Each package becomes a card, and
 * the cards are then split into what can be upgraded together and what can't.
 */
#include "stack/upgrade_report.h"

#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/store/model_context.h"

#include <algorithm>

using namespace Qt::StringLiterals;

const QString UpgradeReport::batchKey = u"tavrin:batch"_s;

std::expected<std::optional<UpgradeReport>, StoreError> UpgradeReport::load(const QString& key,
                                                                            const ModelContext& caches)
{
    const auto refs = caches.fetch<TavrinProjectRef>();
    if (!refs)
        return std::unexpected(refs.error());
    // repo() is optional, so it is tested before it is read; a reference without a key never
    // matches.
    const auto ref = std::ranges::find_if(
        *refs, [&key](const TavrinProjectRef* candidate) { return candidate->repo() && *candidate->repo() == key; });
    if (ref == refs->cend())
        return std::nullopt;
    const QString name = (*ref)->name();
    const auto packages = TavrinPackage::ofProject(name, caches);
    if (!packages)
        return std::unexpected(packages.error());
    if (packages->isEmpty())
        return std::nullopt;
    // The cards take only this repository's analyses.
    const auto analyses =
        caches.fetch<TavrinAnalysis>(StoreRequest{.predicate = StorePredicate::equal(u"repo"_s, key)});
    if (!analyses)
        return std::unexpected(analyses.error());

    UpgradeReport report{.tavrinProject = name, .repo = (*ref)->repo()};
    for (const TavrinPackage* package : *packages)
        report.packages.append(CardPackage::build(*package, name, report.repo, *analyses));
    // The split is told the repository is known, since a reference with this key was found above.
    report.split = UpgradeSplit(report.packages, RepoKnown::yes);
    return report;
}
