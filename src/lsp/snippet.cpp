#include "lsp/snippet.h"

#include <algorithm>
#include <limits>

namespace Snippet {

namespace {

// Larger numbers are read as this one, so a long run of digits cannot overflow.
constexpr int largestNumber = 10000;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isNameStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isEscapable(QChar c)
{
    return c == u'$' || c == u'}' || c == u'\\';
}

class SnippetParser {
public:
    explicit SnippetParser(QStringView snippet) : m_text(snippet) {}

    Expansion run()
    {
        readText(Until::end);
        return {m_output, visitingOrder(std::move(m_stops))};
    }

private:
    enum class Until { end, closingBrace };

    bool atEnd() const { return m_at >= m_text.size(); }
    bool next(QChar c) const { return !atEnd() && m_text[m_at] == c; }

    // Text outside any construct, or the text of a placeholder or a variable's
    // default up to its "}" (which is skipped). Either ends at the end of the
    // snippet too.
    void readText(Until until)
    {
        while (!atEnd()) {
            const QChar c = m_text[m_at];
            if (until == Until::closingBrace && c == u'}') {
                ++m_at;
                return;
            }
            if (c == u'\\' && m_at + 1 < m_text.size() && isEscapable(m_text[m_at + 1])) {
                m_output += m_text[m_at + 1];
                m_at += 2;
            } else if (c == u'$' && readConstruct()) {
                continue;
            } else {
                m_output += c;
                ++m_at;
            }
        }
    }

    // At a "$": reads a stop, a placeholder, a choice or a variable and says
    // whether it was one. When it was not, nothing has been read.
    bool readConstruct()
    {
        const qsizetype after = m_at + 1;
        if (after >= m_text.size())
            return false;
        if (isDigit(m_text[after])) {
            m_at = after;
            const int index = readNumber();
            m_stops.append(Stop{index, {m_output.size(), 0}});
            return true;
        }
        if (isNameStart(m_text[after])) {
            m_at = after;
            readName();
            return true;
        }
        if (m_text[after] != u'{' || after + 1 >= m_text.size())
            return false;
        const QChar first = m_text[after + 1];
        if (isDigit(first)) {
            m_at = after + 1;
            readStop();
            return true;
        }
        if (isNameStart(first)) {
            m_at = after + 1;
            readName();
            if (next(u':')) {
                ++m_at;
                readText(Until::closingBrace);
            } else {
                skipPastBrace();
            }
            return true;
        }
        return false;
    }

    // After "${": the number, then what follows it up to the "}". The stop is
    // recorded last, after any stops nested in its placeholder.
    void readStop()
    {
        const int index = readNumber();
        const qsizetype start = m_output.size();
        if (next(u'}')) {
            ++m_at;
        } else if (next(u':')) {
            ++m_at;
            readText(Until::closingBrace);
        } else if (next(u'|')) {
            ++m_at;
            readChoice();
        } else if (!atEnd()) {
            skipPastBrace();
        }
        m_stops.append(Stop{index, {start, m_output.size() - start}});
    }

    // Only the first choice is inserted; a backslash makes any character
    // literal, an escaped comma or bar too, which then parts no choices.
    void readChoice()
    {
        bool first = true;
        while (!atEnd() && m_text[m_at] != u'|') {
            if (m_text[m_at] == u'\\') {
                ++m_at;
                if (atEnd())
                    break;
            } else if (m_text[m_at] == u',') {
                first = false;
            }
            if (first)
                m_output += m_text[m_at];
            ++m_at;
        }
        if (next(u'|'))
            ++m_at;
        if (next(u'}'))
            ++m_at;
    }

    int readNumber()
    {
        int value = 0;
        while (!atEnd() && isDigit(m_text[m_at])) {
            value = std::min(value * 10 + (m_text[m_at].unicode() - u'0'), largestNumber);
            ++m_at;
        }
        return value;
    }

    void readName()
    {
        while (!atEnd() && (isNameStart(m_text[m_at]) || isDigit(m_text[m_at])))
            ++m_at;
    }

    void skipPastBrace()
    {
        while (!atEnd()) {
            const QChar c = m_text[m_at];
            m_at += c == u'\\' ? 2 : 1;
            if (c == u'}')
                return;
        }
        m_at = std::min(m_at, m_text.size());
    }

    static QList<Stop> visitingOrder(QList<Stop> stops)
    {
        const auto rank = [](const Stop& stop) {
            return stop.index == 0 ? std::numeric_limits<int>::max() : stop.index;
        };
        std::ranges::stable_sort(stops, [&](const Stop& a, const Stop& b) {
            if (rank(a) != rank(b))
                return rank(a) < rank(b);
            return a.range.location < b.range.location;
        });
        QList<Stop> kept;
        for (const Stop& stop : stops) {
            if (kept.isEmpty() || kept.last().index != stop.index)
                kept.append(stop);
        }
        return kept;
    }

    QStringView m_text;
    qsizetype m_at = 0;
    QString m_output;
    QList<Stop> m_stops;
};

} // namespace

Expansion parse(QStringView snippet)
{
    return SnippetParser(snippet).run();
}

} // namespace Snippet
