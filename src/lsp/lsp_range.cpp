#include "lsp/lsp_range.h"

#include <algorithm>

using namespace Qt::StringLiterals;

TextRange LSPRange::textRange(const LSPLineTable& lines) const
{
    const qsizetype from = start.offset(lines);
    return {from, std::max<qsizetype>(end.offset(lines) - from, 0)};
}

JSON LSPRange::json() const
{
    return JSON::object({{u"start"_s, start.json()}, {u"end"_s, end.json()}});
}

std::optional<LSPRange> LSPRange::from(const JSON* json)
{
    if (!json)
        return std::nullopt;
    const auto start = LSPPosition::from(json->find(u"start"_s));
    const auto end = LSPPosition::from(json->find(u"end"_s));
    if (!start || !end)
        return std::nullopt;
    return LSPRange{*start, *end};
}
