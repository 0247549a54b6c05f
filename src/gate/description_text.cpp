#include "gate/description_text.h"

#include <QStringView>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {

// Reads one stretch of inline Markdown into rich text.
class InlineReader {
public:
    explicit InlineReader(const QString& linkColour) : m_linkColour(linkColour) {}

    QString read(QStringView text) const
    {
        QString out;
        qsizetype at = 0;
        while (at < text.size()) {
            const QChar c = text[at];
            if (c == u'\\' && at + 1 < text.size() && isEscapable(text[at + 1])) {
                out += escaped(text[at + 1]);
                at += 2;
            } else if (c == u'`') {
                at = readCode(text, at, out);
            } else if (c == u'!' && at + 1 < text.size() && text[at + 1] == u'[') {
                // An image shows its description only.
                at = readLink(text, at + 1, out, LinkKind::image, u"!"_s);
            } else if (c == u'[') {
                at = readLink(text, at, out, LinkKind::link, QString());
            } else if (c == u'<') {
                at = readAutolink(text, at, out);
            } else if (c == u'*' || c == u'_' || c == u'~') {
                at = readEmphasis(text, at, out);
            } else if (c == u'\n') {
                out += u"<br>"_s;
                ++at;
            } else {
                out += escaped(c);
                ++at;
            }
        }
        return out;
    }

private:
    enum class LinkKind { link, image };

    static bool isEscapable(QChar c) { return c.unicode() < 128 && c.isPunct(); }

    static QString escaped(QChar c)
    {
        switch (c.unicode()) {
        case u'<':
            return u"&lt;"_s;
        case u'>':
            return u"&gt;"_s;
        case u'&':
            return u"&amp;"_s;
        case u'"':
            return u"&quot;"_s;
        default:
            return QString(c);
        }
    }

    static QString escaped(QStringView text)
    {
        QString out;
        for (const QChar c : text)
            out += c == u'\n' ? u"<br>"_s : escaped(c);
        return out;
    }

    static qsizetype runLength(QStringView text, qsizetype at)
    {
        qsizetype end = at;
        while (end < text.size() && text[end] == text[at])
            ++end;
        return end - at;
    }

    // A code span closes at the next run of exactly as many backticks.
    static qsizetype readCode(QStringView text, qsizetype at, QString& out)
    {
        const qsizetype run = runLength(text, at);
        for (qsizetype close = at + run; close < text.size();) {
            const qsizetype length = text[close] == u'`' ? runLength(text, close) : 0;
            if (length == run) {
                QStringView code = text.sliced(at + run, close - at - run);
                if (code.size() >= 2 && code.front() == u' ' && code.back() == u' ' && !code.trimmed().isEmpty())
                    code = code.sliced(1, code.size() - 2);
                out += u"<code>"_s + escaped(code) + u"</code>"_s;
                return close + run;
            }
            close += std::max<qsizetype>(length, 1);
        }
        out += QString(run, u'`');
        return at + run;
    }

    // Where the bracketed text that opens at `open` closes, nested brackets
    // and escapes allowed; -1 when it does not.
    static qsizetype closingBracket(QStringView text, qsizetype open)
    {
        int depth = 0;
        for (qsizetype at = open; at < text.size(); ++at) {
            if (text[at] == u'\\') {
                ++at;
            } else if (text[at] == u'[') {
                ++depth;
            } else if (text[at] == u']' && --depth == 0) {
                return at;
            }
        }
        return -1;
    }

    struct Destination {
        QString address;
        qsizetype end = 0;
    };

    // "(address)" or "(<address> "title")" right after the brackets.
    static std::optional<Destination> destination(QStringView text, qsizetype open)
    {
        if (open >= text.size() || text[open] != u'(')
            return std::nullopt;
        qsizetype at = open + 1;
        while (at < text.size() && text[at] == u' ')
            ++at;
        QString address;
        if (at < text.size() && text[at] == u'<') {
            const qsizetype close = text.indexOf(u'>', at);
            if (close < 0)
                return std::nullopt;
            address = text.sliced(at + 1, close - at - 1).toString();
            at = close + 1;
        } else {
            int depth = 0;
            while (at < text.size() && !text[at].isSpace()) {
                if (text[at] == u'(')
                    ++depth;
                else if (text[at] == u')' && depth-- == 0)
                    break;
                address += text[at];
                ++at;
            }
        }
        while (at < text.size() && text[at] == u' ')
            ++at;
        if (at < text.size() && (text[at] == u'"' || text[at] == u'\'')) {
            const qsizetype close = text.indexOf(text[at], at + 1);
            if (close < 0)
                return std::nullopt;
            at = close + 1;
            while (at < text.size() && text[at] == u' ')
                ++at;
        }
        if (at >= text.size() || text[at] != u')')
            return std::nullopt;
        return Destination{address, at + 1};
    }

    qsizetype readLink(QStringView text, qsizetype open, QString& out, LinkKind kind, const QString& lead) const
    {
        const qsizetype close = closingBracket(text, open);
        const std::optional<Destination> target = close < 0 ? std::nullopt : destination(text, close + 1);
        if (!target) {
            out += escaped(QStringView(lead)) + u'[';
            return open + 1;
        }
        const QString label = read(text.sliced(open + 1, close - open - 1));
        const QUrl url(target->address, QUrl::StrictMode);
        if (kind == LinkKind::link && url.isValid() && DescriptionText::keepsLink(url))
            out += anchor(url, label);
        else
            out += label;
        return target->end;
    }

    // "<https://…>" and "<someone@example.com>".
    qsizetype readAutolink(QStringView text, qsizetype at, QString& out) const
    {
        const qsizetype close = text.indexOf(u'>', at + 1);
        const QStringView inside = close < 0 ? QStringView() : text.sliced(at + 1, close - at - 1);
        const bool plain =
            !inside.isEmpty() && std::ranges::none_of(inside, [](QChar c) { return c.isSpace() || c == u'<'; });
        const qsizetype colon = inside.indexOf(u':');
        const qsizetype atSign = inside.indexOf(u'@');
        if (plain && colon > 1 && inside.front().isLetter()) {
            const QUrl url(inside.toString(), QUrl::StrictMode);
            out += url.isValid() && DescriptionText::keepsLink(url) ? anchor(url, escaped(inside)) : escaped(inside);
            return close + 1;
        }
        if (plain && colon < 0 && atSign > 0 && inside.indexOf(u'.', atSign) > atSign + 1) {
            out += anchor(QUrl(u"mailto:"_s + inside.toString(), QUrl::StrictMode), escaped(inside));
            return close + 1;
        }
        out += u"&lt;"_s;
        return at + 1;
    }

    // "**strong**", "*em*", "_em_", "__strong__" and "~~struck~~", read the
    // plain way: an opening run followed by no space, closed by the next
    // like run preceded by no space. An underscore inside a word is a letter.
    qsizetype readEmphasis(QStringView text, qsizetype at, QString& out) const
    {
        const QChar mark = text[at];
        const qsizetype run = runLength(text, at);
        const bool wordBefore = at > 0 && text[at - 1].isLetterOrNumber();
        const bool opens = at + run < text.size() && !text[at + run].isSpace() && !(mark == u'_' && wordBefore);
        const qsizetype width = mark == u'~' ? 2 : std::min<qsizetype>(run, 2);
        if (opens && run >= width && (mark != u'~' || run == 2)) {
            const QString delimiter(width, mark);
            for (qsizetype close = text.indexOf(delimiter, at + width); close > at + width;
                 close = text.indexOf(delimiter, close + 1)) {
                const bool closes = !text[close - 1].isSpace() && !(mark == u'_' && close + width < text.size() &&
                                                                    text[close + width].isLetterOrNumber());
                if (!closes)
                    continue;
                const QString inner = read(text.sliced(at + width, close - at - width));
                const QString tag = mark == u'~' ? u"s"_s : width == 2 ? u"b"_s : u"i"_s;
                out += u'<' + tag + u'>' + inner + u"</"_s + tag + u'>';
                return close + width;
            }
        }
        out += QString(run, mark);
        return at + run;
    }

    QString anchor(const QUrl& url, const QString& label) const
    {
        return u"<a href=\""_s + escaped(QStringView(url.toString(QUrl::FullyEncoded))) + u"\" style=\"color:"_s +
               m_linkColour + u"\">"_s + label + u"</a>"_s;
    }

    QString m_linkColour;
};

// The body up to its limit in characters as a reader counts them, so a cut
// never splits one.
QStringView shownPart(const QString& body)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, body);
    for (qsizetype counted = 0; counted < DescriptionText::shownLength; ++counted)
        if (characters.toNextBoundary() == -1)
            return body;
    return QStringView(body).left(characters.position());
}

} // namespace

QString DescriptionText::html(const QString& body, const QString& linkColour, double lineHeight)
{
    return u"<div style=\"white-space: pre-wrap; line-height: %1px\">"_s.arg(lineHeight, 0, 'f', 1) +
           InlineReader(linkColour).read(shownPart(body)) + u"</div>"_s;
}

bool DescriptionText::keepsLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http"_s || scheme == u"https"_s || scheme == u"mailto"_s || scheme == u"tavrin"_s;
}
