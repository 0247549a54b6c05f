#include "lsp/lsp_position.h"

#include <algorithm>

using namespace Qt::StringLiterals;

LSPLineTable LSPLineTable::of(const QString& text)
{
    LSPLineTable table;
    table.length = text.size();
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1))
        table.starts.append(at + 1);
    return table;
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
    const qsizetype last = line + 1 < lines.starts.size() ? lines.starts[line + 1] - 1 : lines.length;
    return std::min<qint64>(start + std::max<qint64>(character, 0), last);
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
