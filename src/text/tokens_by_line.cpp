/*
 * Tokenizes the text once, then finds each token's first line by binary search and cuts it at
 * every line it crosses. `lineStarts` must ascend for the search to work.
 */
#include "text/tokens_by_line.h"

#include <algorithm>

QList<QList<Syntax::Token>> tokensByLine(QStringView text, const QList<qsizetype>& lineStarts,
                                         const SyntaxLanguage& language)
{
    QList<QList<Syntax::Token>> lines(lineStarts.size());
    if (lineStarts.isEmpty())
        return lines;
    // The end leaves out the line feed just before the next start.
    auto lineEnd = [&](qsizetype line) {
        return line + 1 < lineStarts.size() ? lineStarts.at(line + 1) - 1 : text.size();
    };
    for (const Syntax::Token& token : Syntax::tokenize(text, language)) {
        // With starts 0, 4, 9 and a token at 4, the first larger start has index 2, so the line is
        // 1.
        auto line = qsizetype(std::upper_bound(lineStarts.cbegin(), lineStarts.cend(), token.range.location) -
                              lineStarts.cbegin()) -
                    1;
        for (line = std::max<qsizetype>(line, 0); line < lineStarts.size(); ++line) {
            const qsizetype start = std::max(token.range.location, lineStarts.at(line));
            if (start >= token.range.end() || lineStarts.at(line) >= token.range.end())
                break;
            const qsizetype end = std::min(lineEnd(line), token.range.end());
            // An empty line inside a long token gets no piece.
            if (end > start)
                lines[line].append({{start - lineStarts.at(line), end - start}, token.kind});
        }
    }
    return lines;
}
