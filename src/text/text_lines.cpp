#include "text/text_lines.h"

namespace {

// Large files come through here whole: the vectorised search for one unit
// counts the line feeds (several times faster than a count of them), so each
// list is made at its size once, and finds them.
qsizetype countLineFeeds(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1))
        ++count;
    return count;
}

void appendBreaks(QList<qsizetype>& starts, QStringView text, qsizetype offset)
{
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1))
        starts.append(offset + at + 1);
}

} // namespace

const QList<QStringView>& TextLines::lines() const
{
    if (m_lines)
        return *m_lines;
    const QStringView whole(m_text);
    QList<QStringView>& lines = m_lines.emplace();
    lines.reserve(lineCount());
    qsizetype start = 0;
    for (qsizetype at = whole.indexOf(u'\n'); at >= 0; at = whole.indexOf(u'\n', start)) {
        lines.append(whole.sliced(start, at - start));
        start = at + 1;
    }
    if (start < whole.size())
        lines.append(whole.sliced(start));
    return lines;
}

qsizetype TextLines::lineCount() const
{
    if (m_lines)
        return m_lines->size();
    if (!m_lineCount)
        m_lineCount = countLineFeeds(m_text) + (m_text.isEmpty() || endsWithLineFeed(m_text) ? 0 : 1);
    return *m_lineCount;
}

bool TextLines::endsWithLineFeed(QStringView text)
{
    return text.endsWith(u'\n');
}

QList<qsizetype> TextLines::breaks(QStringView text, qsizetype offset)
{
    QList<qsizetype> starts;
    starts.reserve(countLineFeeds(text));
    appendBreaks(starts, text, offset);
    return starts;
}

QList<qsizetype> TextLines::starts(QStringView text)
{
    QList<qsizetype> starts;
    starts.reserve(countLineFeeds(text) + 1);
    starts.append(0);
    appendBreaks(starts, text, 0);
    return starts;
}
