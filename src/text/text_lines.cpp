#include "text/text_lines.h"

TextLines::TextLines(QString text) : m_text(std::move(text))
{
    const QStringView whole(m_text);
    qsizetype start = 0;
    for (const qsizetype next : breaks(whole)) {
        m_lines.append(whole.sliced(start, next - 1 - start));
        start = next;
    }
    if (start < whole.size())
        m_lines.append(whole.sliced(start));
}

bool TextLines::endsWithLineFeed(QStringView text)
{
    return text.endsWith(u'\n');
}

QList<qsizetype> TextLines::breaks(QStringView text, qsizetype offset)
{
    // Large files come through here whole: the vectorised search for one unit
    // finds the line feeds.
    QList<qsizetype> starts;
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1))
        starts.append(offset + at + 1);
    return starts;
}
