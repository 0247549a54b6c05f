/*
 * Counts, cuts and compares text by grapheme clusters as Qt finds them, not by QString's UTF-16
 * units. Counting and cutting both walk a boundary finder from the start of the text, so a cut
 * lands between clusters and never splits a surrogate pair.
 */
#include "agentapi/agent_text.h"

#include "text/blanks.h"

#include <QTextBoundaryFinder>

namespace {

bool isBlank(QChar c)
{
    // isSpace() is true for line breaks too, so they are excluded by code point; the no-break
    // space still counts as blank.
    return c.isSpace() && c != u'\n' && c != u'\r' && c != QChar(0x0B) && c != QChar(0x0C) && c != QChar(0x85) &&
           c != QChar(0x2028) && c != QChar(0x2029);
}

// The position after the first `count` characters, or -1 when the text has fewer.
qsizetype boundaryAfter(const QString& text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        position = finder.toNextBoundary();
        // For "ab" a count of 2 returns 2, and a count of 3 runs past the end and returns -1.
        if (position < 0)
            return -1;
        ++seen;
    }
    return position;
}

} // namespace

QString AgentText::trimmedBlanks(const QString& text)
{
    return Blanks::trimmed(text, isBlank);
}

QString AgentText::trimmed(const QString& text)
{
    return text.trimmed();
}

qsizetype AgentText::characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

QString AgentText::firstCharacters(const QString& text, qsizetype count)
{
    const qsizetype end = boundaryAfter(text, count);
    return end < 0 ? text : text.left(end);
}

AgentText::Cut AgentText::cutAfter(const QString& text, qsizetype count)
{
    const qsizetype end = boundaryAfter(text, count);
    // A text of exactly `count` characters ends at its own size, so it is whole and not cut.
    if (end < 0 || end == text.size())
        return {text, false};
    return {text.left(end), true};
}

bool AgentText::sameIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString AgentText::quoted(const QString& text)
{
    return u'\u201C' + text + u'\u201D';
}
