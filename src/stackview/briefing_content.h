#pragma once

#include "model/briefing_item.h"

#include <QList>
#include <QString>

#include <optional>

class TavrinBriefing;

// What the briefing view shows of one version jump of one package, worked out
// afresh from the cached briefings whenever they change: the releases inside
// the jump, how many published notes, their breaking, deprecated and notable
// items in release order, and the first migration guide.
struct BriefingContent {
    // One item of one release's summary.
    struct Entry {
        QString version;
        std::optional<QString> sourceURL;
        BriefingItem item;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    // Which of the view's three bodies shows: the item sections, the line
    // that there is nothing to list, or the offer to ask for a briefing.
    enum class Body { sections, nothingListed, empty };

    qsizetype releases = 0;
    qsizetype releasesWithNotes = 0;
    QList<Entry> breaking;
    QList<Entry> deprecated;
    QList<Entry> notable;
    std::optional<QString> migrationURL;

    static BriefingContent of(const QList<TavrinBriefing*>& cached, const QString& packageName,
                              const QString& registry, const std::optional<QString>& from, const QString& to);

    Body body() const;
    // "2 of 3 releases with notes"; empty without releases.
    QString countText() const;
    // Why the nothing-listed body lists nothing.
    QString nothingListedText() const;

    friend bool operator==(const BriefingContent&, const BriefingContent&) = default;
};
