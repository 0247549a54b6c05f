/*
 * Joins the bumps found in a change with the cached projects, packages, analyses and briefings.
 * read() finds the bumps first, then the project scanned for this repository, and then builds one
 * row for each bump with its card and its notes. The caches are fetched after a bump has been
 * found, and once for each type, so that the rows are built from the same lists.
 */
#include "gate/dependency_brief_facts.h"

#include "model/tavrin_analysis.h"
#include "model/tavrin_briefing.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/store/model_context.h"

#include <algorithm>

namespace {

// Every cached row of a type; a cache that cannot be read is as good as empty.
template <class T> QList<T*> cached(const ModelContext& caches)
{
    return caches.fetch<T>().value_or(QList<T*>());
}

std::optional<CardPackage> cardOf(const DependencyChange& bump, const QString& project, const QString& repoKey,
                                  const QList<TavrinPackage*>& packages, const QList<TavrinAnalysis*>& analyses)
{
    // The name alone is not enough, since two registries can each hold a package of the same name.
    // The package must also belong to the scanned project; the first that fits is taken.
    const auto package = std::ranges::find_if(packages, [&](const TavrinPackage* each) {
        return each->packageName() == bump.name && each->registry() == bump.registry &&
               each->projects().contains(project);
    });
    if (package == packages.end())
        return std::nullopt;
    return CardPackage::build(**package, project, repoKey, analyses);
}

void appendNotes(QList<DependencyBriefFacts::Note>& notes, const QList<TavrinBriefing*>& jump,
                 DependencyBriefFacts::Note::Kind kind)
{
    for (const TavrinBriefing* briefing : jump) {
        const std::optional<ReleaseSummaryBody> summary = briefing->summary();
        if (!summary)
            continue;
        // The chosen list is itself optional, and an absent one adds no notes, just as an empty
        // one would.
        const auto& items =
            kind == DependencyBriefFacts::Note::Kind::breaking ? summary->breaking : summary->deprecations;
        for (const BriefingItem& item : items.value_or(QList<BriefingItem>()))
            notes.append({kind, briefing->version(), item});
    }
}

} // namespace

DependencyBriefFacts DependencyBriefFacts::read(const QList<GateFile>& files, const QString& title,
                                                const QString& repoKey, const ModelContext& caches)
{
    DependencyBriefFacts facts;
    const QList<DependencyChange> bumps = DependencyChange::changes(files, title);
    // Leaves before any cache is read. scannedProject then stays unset even for a scanned
    // repository, so the result equals a default-constructed one.
    if (bumps.isEmpty())
        return facts;
    for (const TavrinProjectRef* ref : cached<TavrinProjectRef>(caches))
        if (ref->repo() == repoKey) {
            facts.scannedProject = ref->name();
            break;
        }
    const QList<TavrinPackage*> packages = cached<TavrinPackage>(caches);
    const QList<TavrinAnalysis*> analyses = cached<TavrinAnalysis>(caches);
    const QList<TavrinBriefing*> briefings = cached<TavrinBriefing>(caches);
    for (const DependencyChange& bump : bumps) {
        Row row{.bump = bump};
        // The card depends on a scanned project, but the briefings below are looked up without
        // one.
        if (facts.scannedProject)
            row.card = cardOf(bump, *facts.scannedProject, repoKey, packages, analyses);
        const QList<TavrinBriefing*> jump = TavrinBriefing::inJump(briefings, bump.name, bump.registry, bump.from, bump.to);
        row.jumpBriefings = jump.size();
        // Two passes keep the breaking notes together ahead of the deprecations; a single pass
        // would mix them release by release.
        appendNotes(row.notes, jump, Note::Kind::breaking);
        appendNotes(row.notes, jump, Note::Kind::deprecated);
        facts.rows.append(row);
    }
    return facts;
}
