#include "lsp/lsp_position.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The offset after every line end of `units`, plus `offset`. Large files come
// through here whole, so the line ends are found by the vectorised search for
// one unit, the next of each kind kept.
QList<qsizetype> lineStarts(QStringView units, qsizetype offset)
{
    QList<qsizetype> starts;
    qsizetype feed = units.indexOf(u'\n');
    qsizetype carriageReturn = units.indexOf(u'\r');
    while (feed >= 0 || carriageReturn >= 0) {
        qsizetype end = carriageReturn >= 0 && (feed < 0 || carriageReturn < feed) ? carriageReturn : feed;
        if (end == carriageReturn && feed == end + 1)
            end = feed;
        starts.append(offset + end + 1);
        if (feed >= 0 && feed <= end)
            feed = units.indexOf(u'\n', end + 1);
        if (carriageReturn >= 0 && carriageReturn <= end)
            carriageReturn = units.indexOf(u'\r', end + 1);
    }
    return starts;
}

} // namespace

LSPLineTable LSPLineTable::of(const QString& text)
{
    LSPLineTable table;
    table.length = text.size();
    table.text = text;
    table.starts.append(lineStarts(text, 0));
    return table;
}

void LSPLineTable::replace(TextRange range, const QString& with)
{
    const qsizetype delta = with.size() - range.length;
    // From the start of the line before the change's (a carriage return that
    // ends it may pair with a line feed the change brings) to the first start
    // two units past the change (the units around it are not touched), the
    // starts are found again; those after move by the change in length.
    const auto startsAfter = [&](qsizetype offset) {
        return qsizetype(std::upper_bound(starts.cbegin(), starts.cend(), offset) - starts.cbegin());
    };
    const qsizetype from = std::max<qsizetype>(startsAfter(range.location) - 2, 0);
    const qsizetype kept = startsAfter(range.end() + 1);
    text.replace(range.location, range.length, with);
    length = text.size();
    const qsizetype fromOffset = starts[from];
    const qsizetype until = kept < starts.size() ? starts[kept] + delta : length;
    QList<qsizetype> fresh = lineStarts(QStringView(text).sliced(fromOffset, until - fromOffset), fromOffset);
    if (kept < starts.size() && !fresh.isEmpty() && fresh.last() == until)
        fresh.removeLast();
    for (qsizetype index = kept; index < starts.size(); ++index)
        starts[index] += delta;
    starts.remove(from + 1, kept - from - 1);
    starts.insert(from + 1, fresh.size(), 0);
    std::copy(fresh.cbegin(), fresh.cend(), starts.begin() + from + 1);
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
