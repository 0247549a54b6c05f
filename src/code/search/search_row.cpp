#include "code/search/search_row.h"

#include <QHashFunctions>

SearchRow::ID SearchRow::id() const
{
    if (!match)
        return {result.path, std::nullopt};
    return {result.path, QString::number(match->line) + u':' + QString::number(match->range.location)};
}

QList<SearchRow> SearchRow::rows(const QList<SearchFileResult>& results, const QSet<QString>& folded)
{
    QList<SearchRow> list;
    for (const SearchFileResult& result : results) {
        list.append({Kind::file, result, std::nullopt});
        if (folded.contains(result.path))
            continue;
        for (const SearchMatch& match : result.matches)
            list.append({Kind::match, result, match});
    }
    return list;
}

size_t qHash(const SearchRow::ID& id, size_t seed)
{
    return qHashMulti(seed, id.path, id.match.has_value(), id.match.value_or(QString()));
}
