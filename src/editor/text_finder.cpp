#include "editor/text_finder.h"

namespace TextFinder {

QList<TextRange> matches(const QString& text, const QString& query, std::optional<qsizetype> limit)
{
    QList<TextRange> found;
    if (query.isEmpty())
        return found;
    qsizetype from = 0;
    while ((!limit || found.size() < *limit) && (from = text.indexOf(query, from, Qt::CaseInsensitive)) >= 0) {
        found.append({from, query.size()});
        from += query.size();
    }
    return found;
}

std::optional<qsizetype> step(const QList<TextRange>& matches, TextRange selection, Toward toward)
{
    if (matches.isEmpty())
        return std::nullopt;
    if (toward == Toward::next) {
        for (qsizetype index = 0; index < matches.size(); ++index)
            if (matches[index].location >= selection.end() && matches[index] != selection)
                return index;
        return 0;
    }
    for (qsizetype index = matches.size() - 1; index >= 0; --index)
        if (matches[index].end() <= selection.location && matches[index] != selection)
            return index;
    return matches.size() - 1;
}

} // namespace TextFinder
