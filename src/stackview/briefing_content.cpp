/*
 * Flattens the release summaries of one version jump into lists of breaking, deprecated and
 * notable entries, with release counts and a migration link, and derives from them what a view
 * should say. The content is gathered once by of(); the other methods only read it.
 */
#include "stackview/briefing_content.h"
#include "platform/counted_text.h"

#include "model/tavrin_briefing.h"

BriefingContent BriefingContent::of(const QList<TavrinBriefing*>& cached, const QString& packageName,
                                    const QString& registry, const std::optional<QString>& from, const QString& to)
{
    BriefingContent content;
    for (const TavrinBriefing* release : TavrinBriefing::inJump(cached, packageName, registry, from, to)) {
        ++content.releases;
        // Counted before the summary is looked at, so a release with notes but no summary still
        // counts. Of three releases, one without notes and one not summarised, releasesWithNotes
        // is 2.
        if (!release->publishedNoNotes())
            ++content.releasesWithNotes;
        const std::optional<ReleaseSummaryBody> summary = release->summary();
        if (!summary)
            continue;
        // Items of all releases end up in the same lists, so each entry carries its release's
        // version and source link. A missing list adds nothing.
        const auto gather = [&](const std::optional<QList<BriefingItem>>& items, QList<Entry>& into) {
            for (const BriefingItem& item : items.value_or(QList<BriefingItem>{}))
                into.append({release->version(), release->sourceURL(), item});
        };
        gather(summary->breaking, content.breaking);
        gather(summary->deprecations, content.deprecated);
        gather(summary->notable, content.notable);
        // The first non-empty link wins, in the order inJump returns the releases.
        if (!content.migrationURL && summary->migrationUrl && !summary->migrationUrl->isEmpty())
            content.migrationURL = summary->migrationUrl;
    }
    return content;
}

BriefingContent::Body BriefingContent::body() const
{
    // No releases at all is kept apart from releases that list nothing, since only the latter have
    // a text to explain them.
    if (releases == 0)
        return Body::empty;
    return breaking.isEmpty() && deprecated.isEmpty() && notable.isEmpty() ? Body::nothingListed : Body::sections;
}

QString BriefingContent::countText() const
{
    if (releases == 0)
        return {};
    return QStringLiteral("%1 of %2 with notes")
        .arg(releasesWithNotes)
        .arg(countedText(releases, u"release", u"releases"));
}

QString BriefingContent::nothingListedText() const
{
    // Meant for Body::nothingListed: with no releases the count is zero as well, and this sentence
    // would speak of releases that are not there.
    if (releasesWithNotes == 0)
        return QStringLiteral("These releases published no notes. That is not the same as nothing changing.");
    return QStringLiteral("The notes mention nothing breaking, deprecated or otherwise notable.");
}
