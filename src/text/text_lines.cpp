#include "text/text_lines.h"

namespace {

// A line feed is a character of its own unless a carriage return comes right
// before it: grapheme clusters never join "\n" with anything but a preceding
// "\r".
bool isLineFeedAt(QStringView text, qsizetype index)
{
    return text[index] == u'\n' && (index == 0 || text[index - 1] != u'\r');
}

} // namespace

TextLines::TextLines(QString text) : m_text(std::move(text))
{
    const QStringView whole(m_text);
    qsizetype start = 0;
    for (qsizetype index = 0; index < whole.size(); ++index) {
        if (isLineFeedAt(whole, index)) {
            m_lines.append(whole.sliced(start, index - start));
            start = index + 1;
        }
    }
    if (start < whole.size())
        m_lines.append(whole.sliced(start));
}

bool TextLines::endsWithLineFeed(QStringView text)
{
    return !text.isEmpty() && isLineFeedAt(text, text.size() - 1);
}
