/*
 * Joins the lines of a hunk into one text, tokenizes it and appends the per-line results in hunk
 * order, the order in which line ids were given.
 */
#include "gate/diff_body_colouring.h"

#include "text/tokens_by_line.h"

QList<QList<Syntax::Token>> colourDiffLines(const QList<DiffHunk>& hunks, const SyntaxLanguage& language)
{
    QList<QList<Syntax::Token>> tokens;
    for (const DiffHunk& hunk : hunks) {
        QString text;
        QList<qsizetype> starts;
        starts.reserve(hunk.lines.size());
        for (const DiffLine& line : hunk.lines) {
            // Tests `starts` rather than `text`: after an empty first line the text is still empty
            // but needs its newline.
            if (!starts.isEmpty())
                text.append(u'\n');
            starts.append(text.size());
            text.append(line.text);
        }
        tokens.append(tokensByLine(text, starts, language));
    }
    return tokens;
}
