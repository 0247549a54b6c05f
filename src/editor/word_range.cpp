#include "editor/word_range.h"

namespace {

bool isPlainWordUnit(QChar unit)
{
    return unit.isLetterOrNumber() || unit == u'$' || unit == u'_' || unit.isSurrogate();
}

bool isWordAt(QStringView text, qsizetype index, bool hyphens)
{
    const QChar unit = text.at(index);
    if (isPlainWordUnit(unit))
        return true;
    return hyphens && unit == u'-' && index + 1 < text.size() &&
           (isPlainWordUnit(text.at(index + 1)) || text.at(index + 1) == u'-');
}

} // namespace

std::optional<TextRange> wordRange(QStringView text, qsizetype index, bool hyphens)
{
    if (index < 0 || index >= text.size() || !isWordAt(text, index, hyphens))
        return std::nullopt;
    qsizetype start = index;
    while (start > 0 && isWordAt(text, start - 1, hyphens))
        --start;
    qsizetype end = index + 1;
    while (end < text.size() && isWordAt(text, end, hyphens))
        ++end;
    return TextRange{start, end - start};
}
