#include "lsp/lsp_position.h"

#include <algorithm>

using namespace Qt::StringLiterals;

LSPLineTable LSPLineTable::of(const QString& text)
{
    LSPLineTable table;
    table.length = text.size();
    table.text = text;
    // Every question about a large file builds a table, so the line ends are
    // found by the vectorised search for one unit, the next of each kind kept.
    const QStringView units(text);
    qsizetype feed = units.indexOf(u'\n');
    qsizetype carriageReturn = units.indexOf(u'\r');
    while (feed >= 0 || carriageReturn >= 0) {
        qsizetype end = carriageReturn >= 0 && (feed < 0 || carriageReturn < feed) ? carriageReturn : feed;
        if (end == carriageReturn && feed == end + 1)
            end = feed;
        table.starts.append(end + 1);
        if (feed >= 0 && feed <= end)
            feed = units.indexOf(u'\n', end + 1);
        if (carriageReturn >= 0 && carriageReturn <= end)
            carriageReturn = units.indexOf(u'\r', end + 1);
    }
    return table;
}

qsizetype LSPLineTable::lineEnd(qsizetype line) const
{
    const qsizetype start = starts[line];
    qsizetype end = line + 1 < starts.size() ? starts[line + 1] : length;
    if (end > start && text.at(end - 1) == u'\n')
        --end;
    if (end > start && text.at(end - 1) == u'\r')
        --end;
    return end;
}

LSPPosition LSPPosition::at(qsizetype offset, const LSPLineTable& lines)
{
    offset = std::clamp<qsizetype>(offset, 0, lines.length);
    const auto after = std::upper_bound(lines.starts.cbegin(), lines.starts.cend(), offset);
    const qsizetype line = std::max<qsizetype>(after - lines.starts.cbegin() - 1, 0);
    return {line, offset - lines.starts[line]};
}

qsizetype LSPPosition::offset(const LSPLineTable& lines) const
{
    if (line < 0)
        return 0;
    if (line >= lines.starts.size())
        return lines.length;
    const qsizetype start = lines.starts[line];
    const qsizetype at = std::min<qint64>(start + std::max<qint64>(character, 0), lines.lineEnd(line));
    if (at > start && at < lines.text.size() && lines.text.at(at).isLowSurrogate() &&
        lines.text.at(at - 1).isHighSurrogate())
        return at - 1;
    return at;
}

JSON LSPPosition::json() const
{
    return JSON::object({{u"line"_s, line}, {u"character"_s, character}});
}

std::optional<LSPPosition> LSPPosition::from(const JSON* json)
{
    if (!json)
        return std::nullopt;
    const auto line = json->integerAt(u"line"_s);
    const auto character = json->integerAt(u"character"_s);
    if (!line || !character)
        return std::nullopt;
    return LSPPosition{*line, *character};
}
