#include "code/search/search_row_keys.h"

#include <algorithm>

namespace SearchRowKeys {

Step step(const QList<SearchRow>& rows, const QSet<QString>& folded, qsizetype current, Key key)
{
    using Act = Step::Act;
    if (rows.isEmpty())
        return {};
    if (current < 0 || current >= rows.size())
        return {Act::move, 0};
    const SearchRow& row = rows[current];
    const bool heading = row.kind == SearchRow::Kind::file;
    switch (key) {
    case Key::up:
        return current > 0 ? Step{Act::move, current - 1} : Step{};
    case Key::down:
        return current + 1 < rows.size() ? Step{Act::move, current + 1} : Step{};
    case Key::enter:
        return {heading ? Act::toggleFolded : Act::open, current};
    case Key::left: {
        if (heading)
            return folded.contains(row.result.path) ? Step{} : Step{Act::toggleFolded, current};
        qsizetype at = current;
        while (at > 0 && rows[at].kind != SearchRow::Kind::file)
            --at;
        return {Act::move, at};
    }
    case Key::right:
        return heading && folded.contains(row.result.path) ? Step{Act::toggleFolded, current} : Step{};
    }
    return {};
}

qsizetype kept(const QList<SearchRow>& rows, const std::optional<SearchRow::ID>& id, qsizetype before)
{
    if (rows.isEmpty())
        return -1;
    if (id) {
        const auto same = std::ranges::find_if(rows, [&](const SearchRow& row) { return row.id() == *id; });
        if (same != rows.cend())
            return same - rows.cbegin();
    }
    return before < 0 ? -1 : std::min(before, rows.size() - 1);
}

} // namespace SearchRowKeys
