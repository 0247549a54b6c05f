/*
 * Turns the text of one block into the characters to show and the spans that carry a style or a
 * link. An `InlineReader` walks the text from left to right, collecting plain characters in
 * `m_literal` and appending stretches to `m_pieces`; runs of "*", "_" and "~" go in unpaired.
 * Pairing waits until the whole list is known. Plain text must be flushed before a piece is
 * appended, or it would end up behind it. `inlineText` then prints what is left of the runs,
 * checks the links and merges equal neighbours.
 */
#include "text/chat_markdown.h"

#include <QSet>

namespace ChatMarkdown {

namespace {

// A stretch of read text, or a run of emphasis characters not yet paired.
struct Piece {
    QString text;
    int styles = 0;
    QString link;
    // A run of "*", "_" or "~" waiting for its partner; `count` of its
    // characters are still unpaired.
    bool isDelimiter = false;
    QChar character;
    qsizetype count = 0;
    // The length of the run as read. `pairs` needs it for the multiple-of-three rule, since
    // `count` shrinks with each pairing.
    qsizetype firstCount = 0;
    bool canOpen = false;
    bool canClose = false;
};

bool isPunctuation(QChar c)
{
    // Unicode files "`", "~", "<" and "$" under symbols, not punctuation, so `isPunct` alone would
    // leave them out.
    return c.isPunct() || c.isSymbol();
}

bool isAsciiPunctuation(QChar c)
{
    return c.unicode() < 128 && isPunctuation(c);
}

// The end of the code span opened by the backtick run at `at`, or -1.
qsizetype codeSpanEnd(QStringView text, qsizetype at, qsizetype run)
{
    for (qsizetype i = at + run; i < text.size();) {
        if (text.at(i) != u'`') {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && text.at(j) == u'`')
            ++j;
        // The closing run must have exactly the opening length: in "``a`b``" the single backtick
        // is content. A run of another length is skipped whole, so no part of it can match.
        if (j - i == run)
            return i;
        i = j;
    }
    return -1;
}

qsizetype backtickRun(QStringView text, qsizetype at)
{
    qsizetype end = at;
    while (end < text.size() && text.at(end) == u'`')
        ++end;
    return end - at;
}

QString unescaped(QStringView text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\\' && i + 1 < text.size() && isAsciiPunctuation(text.at(i + 1)))
            ++i;
        result += text.at(i);
    }
    return result;
}

// Good for a single `read`, which moves the pieces out. It holds only a view, so the text must
// outlive the reader.
class InlineReader {
public:
    explicit InlineReader(QStringView text) : m_text(text) {}

    // The pieces with their emphasis paired.
    QList<Piece> read()
    {
        while (m_at < m_text.size())
            step();
        flushLiteral();
        pairEmphasis();
        return std::move(m_pieces);
    }

private:
    // Each branch must move `m_at` forward, or `read` would loop forever. `readLink` and
    // `readAutolink` change nothing when they return false, and the character then falls through
    // to plain text: a "!" that starts no image is kept, and the "[" after it gets its own try as
    // a link.
    void step()
    {
        const QChar c = m_text.at(m_at);
        if (c == u'\\' && m_at + 1 < m_text.size() && isAsciiPunctuation(m_text.at(m_at + 1))) {
            m_literal += m_text.at(m_at + 1);
            m_at += 2;
        } else if (c == u'`') {
            readCode();
        } else if (c == u'!' && m_at + 1 < m_text.size() && m_text.at(m_at + 1) == u'[' &&
                   readLink(m_at + 1, Target::image)) {
            // An image is never loaded: its alt text alone stands for it.
        } else if (c == u'[' && readLink(m_at, Target::link)) {
        } else if (c == u'<' && readAutolink()) {
        } else if (c == u'*' || c == u'_' || c == u'~') {
            readDelimiter(c);
        } else {
            m_literal += c;
            ++m_at;
        }
    }

    void flushLiteral()
    {
        if (m_literal.isEmpty())
            return;
        m_pieces.append({.text = m_literal});
        m_literal.clear();
    }

    void readCode()
    {
        const qsizetype run = backtickRun(m_text, m_at);
        const qsizetype end = codeSpanEnd(m_text, m_at, run);
        if (end < 0) {
            // Without a partner the whole run is plain text. Stepping one backtick at a time would
            // let the second one of "``a`" open a span.
            m_literal += m_text.sliced(m_at, run);
            m_at += run;
            return;
        }
        QStringView content = m_text.sliced(m_at + run, end - m_at - run);
        // One space comes off each end so that a span can start or end with a backtick: "`` `a`
        // ``" shows "`a`". Content of nothing but spaces is kept whole.
        if (content.size() >= 2 && content.front() == u' ' && content.back() == u' ' &&
            !content.trimmed().isEmpty())
            content = content.sliced(1, content.size() - 2);
        flushLiteral();
        m_pieces.append({.text = content.toString(), .styles = Span::code});
        m_at = end + run;
    }

    // The "]" that closes the label opened at `open`, or -1.
    qsizetype labelEnd(qsizetype open) const
    {
        // Brackets nest, so in "[a [b] c]" the "]" after "b" only brings `depth` back to 0 and the
        // last one closes the label. Escaped characters and code spans are stepped over, as
        // brackets inside them do not count.
        int depth = 0;
        for (qsizetype i = open + 1; i < m_text.size(); ++i) {
            const QChar c = m_text.at(i);
            if (c == u'\\') {
                ++i;
            } else if (c == u'`') {
                const qsizetype run = backtickRun(m_text, i);
                const qsizetype end = codeSpanEnd(m_text, i, run);
                i = (end < 0 ? i : end) + run - 1;
            } else if (c == u'[') {
                ++depth;
            } else if (c == u']') {
                if (depth == 0)
                    return i;
                --depth;
            }
        }
        return -1;
    }

    // Reads "(address "title")" from `at`: the address and the index after
    // the ")".
    std::optional<std::pair<QString, qsizetype>> destination(qsizetype at) const
    {
        if (at >= m_text.size() || m_text.at(at) != u'(')
            return std::nullopt;
        qsizetype i = at + 1;
        const auto skipSpace = [&] {
            while (i < m_text.size() && m_text.at(i).isSpace())
                ++i;
        };
        skipSpace();
        QString address;
        if (i < m_text.size() && m_text.at(i) == u'<') {
            const qsizetype close = m_text.indexOf(u'>', i);
            if (close < 0 || m_text.sliced(i + 1, close - i - 1).contains(u'\n'))
                return std::nullopt;
            address = unescaped(m_text.sliced(i + 1, close - i - 1));
            i = close + 1;
        } else {
            const qsizetype start = i;
            // Parentheses must balance: for "(a(b)c)" the inner pair takes `parens` to 1 and back,
            // and the last ")" ends the address "a(b)c". The address may be empty; "[a]()" shows
            // "a" without a link.
            int parens = 0;
            for (; i < m_text.size(); ++i) {
                const QChar c = m_text.at(i);
                if (c == u'\\' && i + 1 < m_text.size()) {
                    ++i;
                } else if (c.isSpace() || c.category() == QChar::Other_Control) {
                    break;
                } else if (c == u'(') {
                    ++parens;
                } else if (c == u')') {
                    if (parens == 0)
                        break;
                    --parens;
                }
            }
            address = unescaped(m_text.sliced(start, i - start));
        }
        skipSpace();
        // A title is checked for its form and then dropped. An escape steps two characters, which
        // can carry `end` past the end of the text, hence the ">=" below.
        if (i < m_text.size() && (m_text.at(i) == u'"' || m_text.at(i) == u'\'' || m_text.at(i) == u'(')) {
            const QChar close = m_text.at(i) == u'(' ? u')' : m_text.at(i);
            qsizetype end = i + 1;
            while (end < m_text.size() && m_text.at(end) != close)
                end += m_text.at(end) == u'\\' ? 2 : 1;
            if (end >= m_text.size())
                return std::nullopt;
            i = end + 1;
            skipSpace();
        }
        if (i >= m_text.size() || m_text.at(i) != u')')
            return std::nullopt;
        return std::pair{address, i + 1};
    }

    enum class Target { link, image };

    // Both the label and the destination must be found before anything is flushed or `m_at` moves;
    // that is what lets `step` treat a failed "[" as plain text.
    bool readLink(qsizetype open, Target target)
    {
        const qsizetype close = labelEnd(open);
        if (close < 0)
            return false;
        const auto address = destination(close + 1);
        if (!address)
            return false;
        flushLiteral();
        for (Piece piece : InlineReader(m_text.sliced(open + 1, close - open - 1)).read()) {
            // A link inside the label keeps its own address.
            if (piece.link.isEmpty() && target == Target::link)
                piece.link = address->first;
            m_pieces.append(piece);
        }
        m_at = address->second;
        return true;
    }

    bool readAutolink()
    {
        const qsizetype close = m_text.indexOf(u'>', m_at + 1);
        if (close < 0)
            return false;
        const QString inside = m_text.sliced(m_at + 1, close - m_at - 1).toString();
        if (inside.isEmpty() || std::ranges::any_of(inside, [](QChar c) { return c.isSpace() || c == u'<'; }))
            return false;
        QString address = inside;
        const qsizetype colon = inside.indexOf(u':');
        const bool hasScheme = colon >= 2 && colon <= 32 && inside.front().isLetter() &&
                               std::ranges::all_of(inside.first(colon), [](QChar c) {
                                   return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'+' || c == u'.' || c == u'-');
                               });
        // Without a scheme it must look like a mail address. A scheme that `isLinkScheme` refuses
        // is still accepted here; `inlineText` later shows that text without angle brackets or
        // link.
        if (!hasScheme) {
            const qsizetype at = inside.indexOf(u'@');
            if (at < 1 || at == inside.size() - 1 || !inside.sliced(at + 1).contains(u'.'))
                return false;
            address = QStringLiteral("mailto:") + inside;
        }
        flushLiteral();
        m_pieces.append({.text = inside, .link = address});
        m_at = close + 1;
        return true;
    }

    void readDelimiter(QChar c)
    {
        qsizetype end = m_at;
        while (end < m_text.size() && m_text.at(end) == c)
            ++end;
        const qsizetype count = end - m_at;
        // The edges of the text count as spaces, so a run at the very start cannot close and one
        // at the very end cannot open.
        const QChar before = m_at > 0 ? m_text.at(m_at - 1) : QChar(u' ');
        const QChar after = end < m_text.size() ? m_text.at(end) : QChar(u' ');
        // The "*" in "2 * 3" has spaces on both sides and so can neither open nor close. A run
        // that touches punctuation on the inside needs a space or punctuation on the outside.
        const bool leftFlanking =
            !after.isSpace() && (!isPunctuation(after) || before.isSpace() || isPunctuation(before));
        const bool rightFlanking =
            !before.isSpace() && (!isPunctuation(before) || after.isSpace() || isPunctuation(after));
        Piece piece{.isDelimiter = true, .character = c, .count = count, .firstCount = count};
        // Underscores inside a word stay plain: the one in "a_b" flanks both ways with no
        // punctuation beside it, so it can neither open nor close.
        if (c == u'_') {
            piece.canOpen = leftFlanking && (!rightFlanking || isPunctuation(before));
            piece.canClose = rightFlanking && (!leftFlanking || isPunctuation(after));
        } else {
            piece.canOpen = leftFlanking;
            piece.canClose = rightFlanking;
        }
        // Strikethrough takes one or two tildes, never more.
        if (c == u'~' && count > 2)
            piece.canOpen = piece.canClose = false;
        flushLiteral();
        m_pieces.append(piece);
        m_at = end;
    }

    // Expects a `closer` that can close, which `pairEmphasis` tests first. In "*a**b*" the middle
    // run could both open and close; 1 + 2 is a multiple of three, so it pairs with neither "*",
    // and the outer two make "a**b" emphasised.
    bool pairs(const Piece& opener, const Piece& closer) const
    {
        if (!opener.isDelimiter || !opener.canOpen || opener.count == 0 || opener.character != closer.character)
            return false;
        if (closer.character == u'~')
            return opener.count == closer.count;
        // Runs that may both open and close pair only when their lengths do
        // not add up to a multiple of three, unless both are.
        if ((opener.canClose || closer.canOpen) && (opener.firstCount + closer.firstCount) % 3 == 0 &&
            !(opener.firstCount % 3 == 0 && closer.firstCount % 3 == 0))
            return false;
        return true;
    }

    // Takes closers from left to right and looks back for the nearest fitting opener, so inner
    // pairs are made first. The list keeps its length throughout, so the references into it stay
    // valid.
    void pairEmphasis()
    {
        for (qsizetype closer = 0; closer < m_pieces.size(); ++closer) {
            Piece& close = m_pieces[closer];
            if (!close.isDelimiter || !close.canClose)
                continue;
            while (close.count > 0) {
                qsizetype opener = closer - 1;
                while (opener >= 0 && !pairs(m_pieces.at(opener), close))
                    --opener;
                if (opener < 0) {
                    if (!close.canOpen)
                        close.canClose = false;
                    break;
                }
                Piece& open = m_pieces[opener];
                // For "***a***" the first round uses 2 of the 3 characters and adds strong, the
                // second uses the last one and adds emphasis. In "**a*" one "*" of the opener is
                // left over and shown.
                const qsizetype used = close.character == u'~' ? close.count : (open.count >= 2 && close.count >= 2 ? 2 : 1);
                const int style = close.character == u'~' ? Span::strikethrough
                                  : used == 2              ? Span::strong
                                                           : Span::emphasis;
                for (qsizetype inside = opener + 1; inside < closer; ++inside) {
                    // Styles are added as bits, so nested pairs combine. Shutting off the runs in
                    // between keeps pairs from crossing: in "*a _b* c_" both underscores are
                    // shown.
                    m_pieces[inside].styles |= style;
                    // Runs between a pair are plain characters from now on.
                    m_pieces[inside].canOpen = m_pieces[inside].canClose = false;
                }
                open.count -= used;
                close.count -= used;
            }
        }
    }

    QStringView m_text;
    qsizetype m_at = 0;
    QString m_literal;
    QList<Piece> m_pieces;
};

} // namespace

bool isLinkScheme(const QString& address)
{
    static const QSet<QString> schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                       QStringLiteral("tavrin")};
    const qsizetype colon = address.indexOf(u':');
    // The comparison ignores case, so "HTTPS" passes; an address without a colon, such as a
    // relative path, is refused.
    return colon > 0 && schemes.contains(address.first(colon).toLower());
}

InlineText inlineText(const QString& text)
{
    InlineText result;
    for (const Piece& piece : InlineReader(text).read()) {
        // A run shows just its unpaired characters; a fully paired one comes out empty and is
        // skipped.
        const QString shown = piece.isDelimiter ? QString(piece.count, piece.character) : piece.text;
        if (shown.isEmpty())
            continue;
        const QString link = isLinkScheme(piece.link) ? piece.link : QString();
        // Offsets count in the shown text, not the source: "x **y**" gives "x y" with a strong
        // span of start 2 and length 1.
        if (piece.styles != 0 || !link.isEmpty()) {
            Span* last = result.spans.isEmpty() ? nullptr : &result.spans.last();
            // Stretches merge only when they touch: plain text in between makes `result.text`
            // longer than the end of the last span.
            if (last && last->start + last->length == result.text.size() && last->styles == piece.styles &&
                last->link == link)
                last->length += shown.size();
            else
                result.spans.append({.start = result.text.size(), .length = shown.size(), .styles = piece.styles, .link = link});
        }
        result.text += shown;
    }
    return result;
}

} // namespace ChatMarkdown
