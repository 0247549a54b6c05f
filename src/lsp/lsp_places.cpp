#include "lsp/lsp_places.h"

#include "text/text_lines.h"

#include <algorithm>

LSPPlaces::LSPPlaces(const QString& text)
    : m_protocol(LSPLineTable::of(text)), m_feeds(TextLines::starts(text))
{
}

LSPPlaces::Place LSPPlaces::place(const LSPPosition& position) const
{
    const qsizetype offset = position.offset(m_protocol);
    const qsizetype line = std::upper_bound(m_feeds.cbegin(), m_feeds.cend(), offset) - m_feeds.cbegin() - 1;
    return {int(line + 1), offset - m_feeds[line]};
}

LSPPlaces::Stretch LSPPlaces::stretch(const LSPRange& range, qsizetype spanning) const
{
    const Place start = place(range.start);
    const Place end = place(range.end);
    const qsizetype length = start.line == end.line ? std::max<qsizetype>(end.column - start.column, 0) : spanning;
    return {start.line, {start.column, length}};
}
