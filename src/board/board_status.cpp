/*
 * Works out the footer line afresh on each call from the lists and the app-wide read state, and
 * keeps nothing in between.
 */
#include "board/board_status.h"

#include "app/app_wide.h"
#include "board/relative_time.h"
#include "model/category.h"
#include "model/distant_past.h"
#include "model/project.h"
#include "model/remote_source.h"

BoardStatus BoardStatus::of(const QList<Project*>& live, const Category* type, const QList<RemoteSource*>& failing,
                            const AppWide& wide, const QDateTime& now)
{
    BoardStatus status{lineFor(live, type, failing, wide, now)};
    status.isStrong = wide.readStatus() || !failing.isEmpty();
    return status;
}

QString BoardStatus::lineFor(const QList<Project*>& live, const Category* type, const QList<RemoteSource*>& failing,
                             const AppWide& wide, const QDateTime& now)
{
    if (wide.isReading())
        return QStringLiteral("Reading GitHub…");
    if (const std::optional<QString> status = wide.readStatus())
        return *status;
    if (!failing.isEmpty()) {
        const RemoteSource& first = *failing.first();
        QString text = QStringLiteral("Couldn't read ") + first.fullName();
        // Only the first repository is named; with 3 failing, the text goes on with "and 2 more".
        if (failing.size() >= 2)
            text += QStringLiteral(" and %1 more").arg(failing.size() - 1);
        // A time no later than the distant past means there was no earlier read to tell of, so
        // that part is left out.
        if (first.lastSyncedAt() > distantPast())
            text += QStringLiteral(" — showing what was read ") + relativeTime(first.lastSyncedAt(), now);
        return text + QStringLiteral(". Ctrl+R tries again.");
    }
    if (type) {
        // Categories are matched by id, and a project without one is not counted.
        const auto shown = std::ranges::count_if(
            live, [type](const Project* p) { return p->category() && p->category()->id() == type->id(); });
        // The name is filled in last, so a "%1" inside it is not taken for a place to fill.
        return QStringLiteral("Showing %1 of %2 active projects — only %3")
            .arg(shown)
            .arg(live.size())
            .arg(type->name());
    }
    return QStringLiteral("%1 active · finished projects leave the board, and stay in the list").arg(live.size());
}
