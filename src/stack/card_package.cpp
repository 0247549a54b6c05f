/*
 * Builds a plain value for one package in one project and words its version jump. build() settles
 * the versions first, then looks for the matching analysis, and fills the verdict fields only when
 * it finds one.
 */
#include "stack/card_package.h"

#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"

#include <algorithm>

using namespace Qt::StringLiterals;

CardPackage CardPackage::build(const TavrinPackage& package, const QString& projectName,
                               const std::optional<QString>& repo, const QList<TavrinAnalysis*>& analyses)
{
    CardPackage card{.id = package.id(),
                     .name = package.packageName(),
                     .registry = package.registry(),
                     .latestVersion = package.latestVersion(),
                     .skippedVersion = package.skippedVersion()};
    const TextMap versions = package.versionsByRepo();
    const auto entry = versions.constFind(projectName);
    card.from = entry != versions.cend() ? std::optional(entry.value()) : package.installedVersion();
    // Measured from this project's own version where it has one, so the same package can show
    // different jumps on two cards.
    card.bump = bumpBetween(card.from, card.latestVersion);

    const TavrinAnalysis* analysis = nullptr;
    if (repo) {
        const auto found = std::ranges::find_if(analyses, [&](const TavrinAnalysis* candidate) {
            return candidate->repo() == *repo && candidate->packageName() == card.name;
        });
        analysis = found != analyses.cend() ? *found : nullptr;
    }
    card.to = analysis && !analysis->targetVersion().isEmpty() ? analysis->targetVersion()
                                                               : card.latestVersion.value_or(QString());
    // Without an analysis the state stays empty, which differs from a state of unknown, and
    // batchSafe stays false.
    if (!analysis)
        return card;
    card.state = analysis->state();
    card.blockers = analysis->blockers();
    card.plan = analysis->upgradePlan();
    card.unknownReason = analysis->unknownReason();
    card.batchSafe = analysis->batchSafe();
    return card;
}

QString CardPackage::jumpText() const
{
    // The arrow leads to latestVersion and not to `to`, which may be a different target set by the
    // analysis.
    if (from && latestVersion && bump)
        return *from + u" → "_s + *latestVersion;
    if (from)
        return *from;
    return latestVersion.value_or(u"—"_s);
}
