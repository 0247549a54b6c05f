#include "lsp/snippet_session.h"

#include <algorithm>

std::optional<SnippetSession> SnippetSession::start(QList<Snippet::Stop> stops, qsizetype offset, qsizetype length)
{
    const bool hasStopToVisit = std::ranges::any_of(stops, [](const Snippet::Stop& stop) { return stop.index != 0; });
    if (!hasStopToVisit)
        return std::nullopt;
    for (Snippet::Stop& stop : stops)
        stop.range.location += offset;
    return SnippetSession{std::move(stops), 0, {offset, length}};
}

bool SnippetSession::noteEdit(qsizetype location, qsizetype replaced, qsizetype inserted)
{
    if (location < span.location || location + replaced > span.end())
        return false;

    const qsizetype editEnd = location + replaced;
    const qsizetype newEnd = location + inserted;
    // Where a boundary lands. One exactly at the edit's location either stays
    // in front of the new text or goes behind it, as the caller decides.
    const auto moved = [&](qsizetype point, bool staysAtEdit) {
        if (point < location)
            return point;
        if (point == location)
            return staysAtEdit ? location : newEnd;
        if (point <= editEnd)
            return newEnd;
        return point + inserted - replaced;
    };

    const TextRange currentRange = stops[current].range;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        TextRange& range = stops[i].range;
        // Text typed at either edge of the current stop joins it; a stop that
        // lies before it keeps such text out; a later one is pushed behind it.
        // An empty stop sharing the current stop's place keeps its list order.
        bool startStays = false;
        bool endStays = false;
        if (i == current) {
            startStays = true;
        } else if (range.location < currentRange.location) {
            startStays = endStays = true;
        } else if (range.length == 0 && range.location == currentRange.location) {
            startStays = endStays = i < current;
        }
        const qsizetype start = moved(range.location, startStays);
        const qsizetype end = moved(range.end(), endStays);
        range = {start, std::max<qsizetype>(end - start, 0)};
    }
    span.length = std::max<qsizetype>(span.length + inserted - replaced, 0);
    return true;
}
