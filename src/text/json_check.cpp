/*
 * Checks JSON text and reports at most one issue, the first error met, by line and column. When
 * comments are allowed, the text is first rewritten with comments and certain commas turned into
 * spaces, and a table remembers where each remaining unit came from. A strict validator then reads
 * the result with one forward-moving position, and the offset of its error is carried back through
 * the table to the user's text. In strict mode the validator reads the text directly and the table
 * stays empty.
 */
#include "text/json_check.h"

#include "platform/icu_bridge.h"

#include <unicode/brkiter.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Blanked text together with where each of its UTF-16 units came from, so that
// a position found in the blanked text is reported in the user's own text.
struct Blanked {
    QString text;
    // origin[i] is the offset in the source of unit i of `text`; one more entry
    // maps the end of `text`.
    std::vector<qsizetype> origin;
};

// The start offsets of the grapheme clusters of `text`, followed by its length.
std::vector<qsizetype> graphemeStarts(const QString& text)
{
    std::vector<qsizetype> bounds{0};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
        // Without break data every unit stands alone, which still never splits a
        // comment marker or a quote.
        for (qsizetype i = 1; i <= text.size(); ++i)
            bounds.push_back(i);
        return bounds;
    }
    // The iterator reads from this string, so it has to stay alive until the loop is done.
    const icu::UnicodeString source = toIcu(text);
    it->setText(source);
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; end = it->next())
        bounds.push_back(end);
    // Callers take the last entry as the text's length. Empty text keeps just the 0, which is also
    // its length and means no graphemes.
    if (bounds.back() != text.size())
        bounds.push_back(text.size());
    return bounds;
}

bool isLineEnd(QStringView grapheme)
{
    // "\r\n" arrives as one grapheme and is matched as such; a carriage return on its own does not
    // end a line.
    return grapheme == u"\n" || grapheme == u"\r\n";
}

bool isBlankGrapheme(QStringView grapheme)
{
    return grapheme.trimmed().isEmpty();
}

Blanked blank(const QString& text)
{
    const std::vector<qsizetype> bounds = graphemeStarts(text);
    const qsizetype count = qsizetype(bounds.size()) - 1;
    // Past the end this gives an empty view, which equals no marker, so the code below can look
    // one grapheme ahead without a range check.
    const auto at = [&](qsizetype i) {
        return i < count ? QStringView(text).mid(bounds[i], bounds[i + 1] - bounds[i]) : QStringView();
    };

    Blanked out;
    out.text.reserve(text.size());
    out.origin.reserve(std::size_t(text.size()) + 1);
    const auto copy = [&](qsizetype i) {
        out.text += at(i);
        for (qsizetype unit = bounds[i]; unit < bounds[i + 1]; ++unit)
            out.origin.push_back(unit);
    };
    const auto space = [&](qsizetype sourceOffset) {
        out.text += u' ';
        out.origin.push_back(sourceOffset);
    };

    bool inString = false;
    qsizetype i = 0;
    while (i < count) {
        const QStringView c = at(i);
        if (inString) {
            copy(i);
            // The grapheme after a backslash is copied along with it, so an escaped quote does not
            // end the string and a doubled backslash does not escape what follows.
            if (c == u"\\" && i + 1 < count) {
                copy(i + 1);
                i += 2;
                continue;
            }
            inString = c != u"\"";
            ++i;
        } else if (c == u"\"") {
            // While `inString` is set, comment markers and commas are plain content and pass
            // through unchanged.
            copy(i++);
            inString = true;
        } else if (c == u"/" && at(i + 1) == u"/") {
            // Stops in front of the line end, which the next round copies, so the line count stays
            // the same.
            for (; i < count && !isLineEnd(at(i)); ++i)
                space(bounds[i]);
        } else if (c == u"/" && at(i + 1) == u"*") {
            space(bounds[i]);
            space(bounds[i + 1]);
            i += 2;
            for (; i < count && !(at(i) == u"*" && at(i + 1) == u"/"); ++i) {
                // Line ends inside the comment survive, or every later line would move up.
                if (isLineEnd(at(i)))
                    copy(i);
                else
                    space(bounds[i]);
            }
            // An unclosed comment still gets its two closing blanks, at the end.
            space(bounds[i]);
            // After an unclosed comment `i` equals `count`, and bounds[count] is the text's
            // length, so both blanks map to the end. The clamp below keeps `i` from running past
            // it.
            space(i + 1 < count ? bounds[i + 1] : text.size());
            i = std::min(i + 2, count);
        } else if (c == u",") {
            qsizetype next = i + 1;
            while (next < count && isBlankGrapheme(at(next)))
                ++next;
            // Blanked only if the next grapheme that is not white space closes a container: "[1,
            // ]" becomes "[1  ]". A comma at the end of the text stays, because the view there is
            // empty.
            if (at(next) == u"}" || at(next) == u"]")
                space(bounds[i]);
            else
                copy(i);
            ++i;
        } else {
            copy(i++);
        }
    }
    // An error at the end of the text has the text's length as its offset and needs an entry too.
    out.origin.push_back(text.size());
    return out;
}

struct ParseError {
    // Counts units of the text the validator was given, which may be the blanked one.
    qsizetype offset;
    QString reason;
};

// A strict RFC 8259 reader that only validates. Nesting is kept on an explicit
// stack, so deeply nested input cannot exhaust the thread's stack.
class Validator {
public:
    explicit Validator(QStringView text) : m_text(text) {}

    // Alternates between reading a value and deciding what follows it. For "[1,2]" the bracket is
    // pushed, 1 is read, the comma asks for another value, 2 is read and the closing bracket pops
    // the stack; with nothing open and no text left, the check passes.
    std::optional<ParseError> run()
    {
        skipSpace();
        bool wantValue = true;
        while (true) {
            if (wantValue) {
                bool opened = false;
                if (auto error = value(opened))
                    return error;
                // `wantValue` stays set, as the position now stands at the container's first
                // value, for an object already past its name and colon.
                if (opened)
                    continue;
            }
            wantValue = false;
            skipSpace();
            // An empty stack means the outermost value is complete, so only white space may have
            // followed it.
            if (m_open.empty()) {
                if (m_pos < m_text.size())
                    return fail(QStringLiteral("Unexpected text after the JSON value"));
                return std::nullopt;
            }
            const bool inObject = m_open.back() == u'{';
            if (m_pos >= m_text.size())
                return fail(QStringLiteral("Unexpected end of text"));
            const QChar c = m_text[m_pos];
            if (c == u',') {
                ++m_pos;
                skipSpace();
                if (inObject) {
                    if (auto error = member())
                        return error;
                }
                // A closing bracket is not accepted right after a comma: "[1,]" fails as an
                // invalid value at the bracket, and "{"a":1,}" fails in `member` for want of a
                // name.
                wantValue = true;
            } else if (c == (inObject ? u'}' : u']')) {
                ++m_pos;
                m_open.pop_back();
            } else {
                return fail(inObject ? QStringLiteral("Expected ',' or '}' after a property value")
                                     : QStringLiteral("Expected ',' or ']' after an array element"));
            }
        }
    }

private:
    // Reads one value. A non-empty container is only opened here (`opened`),
    // its contents and its end are read by `run`.
    std::optional<ParseError> value(bool& opened)
    {
        // White space is not skipped here; callers leave the position on the value's first
        // character.
        if (m_pos >= m_text.size())
            return fail(QStringLiteral("Unexpected end of text"));
        const QChar c = m_text[m_pos];
        if (c == u'{' || c == u'[') {
            ++m_pos;
            skipSpace();
            const char16_t close = c == u'{' ? u'}' : u']';
            // An empty container is consumed whole, since once opened it would make `run` insist
            // on a first value.
            if (m_pos < m_text.size() && m_text[m_pos] == close) {
                ++m_pos;
                return std::nullopt;
            }
            m_open.push_back(c.unicode());
            opened = true;
            return c == u'{' ? member() : std::nullopt;
        }
        if (c == u'"')
            return string();
        if (c == u'-' || (c >= u'0' && c <= u'9'))
            return number();
        for (QStringView literal : {u"true", u"false", u"null"}) {
            // Only the prefix is compared. In "nullx" the literal is accepted, and `run` then
            // rejects the "x" as text after the value.
            if (m_text.mid(m_pos).startsWith(literal)) {
                m_pos += literal.size();
                return std::nullopt;
            }
        }
        return fail(QStringLiteral("Invalid value"));
    }

    // Reads a property name and its colon, leaving the position at the value.
    std::optional<ParseError> member()
    {
        if (m_pos >= m_text.size())
            return fail(QStringLiteral("Unexpected end of text"));
        if (m_text[m_pos] != u'"')
            return fail(QStringLiteral("Expected a property name in double quotes"));
        if (auto error = string())
            return error;
        skipSpace();
        if (m_pos >= m_text.size())
            return fail(QStringLiteral("Unexpected end of text"));
        if (m_text[m_pos] != u':')
            return fail(QStringLiteral("Expected ':' after a property name"));
        ++m_pos;
        skipSpace();
        return std::nullopt;
    }

    // Starts on the opening quote. A string that runs to the end of the text is reported at that
    // quote, but one left open at the end of a line is reported at the line feed, which counts as
    // an unescaped control character.
    std::optional<ParseError> string()
    {
        const qsizetype start = m_pos++;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c == u'"') {
                ++m_pos;
                return std::nullopt;
            }
            if (c.unicode() < 0x20)
                return fail(QStringLiteral("Unescaped control character in a string"));
            if (c == u'\\') {
                if (auto error = escape())
                    return error;
            } else {
                ++m_pos;
            }
        }
        return ParseError{start, QStringLiteral("Unterminated string")};
    }

    std::optional<ParseError> escape()
    {
        const qsizetype start = m_pos++;
        if (m_pos >= m_text.size())
            return ParseError{start, QStringLiteral("Unterminated string")};
        const QChar c = m_text[m_pos++];
        if (c == u'u') {
            for (int digit = 0; digit < 4; ++digit, ++m_pos) {
                if (m_pos >= m_text.size() || !isHexDigit(m_text[m_pos]))
                    return ParseError{start, QStringLiteral("Invalid \\u escape in a string")};
            }
            return std::nullopt;
        }
        if (QStringView(u"\"\\/bfnrt").contains(c))
            return std::nullopt;
        return ParseError{start, QStringLiteral("Invalid escape sequence in a string")};
    }

    std::optional<ParseError> number()
    {
        const qsizetype start = m_pos;
        // Whatever part turns out wrong, the error points at the number's first character.
        const ParseError invalid{start, QStringLiteral("Invalid number")};
        if (m_text[m_pos] == u'-')
            ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == u'0') {
            ++m_pos;
            // A leading zero must stand alone: "0", "-0" and "0.5" pass, "01" does not.
            if (digitAt(m_pos))
                return invalid;
        } else if (!skipDigits()) {
            return invalid;
        }
        if (m_pos < m_text.size() && m_text[m_pos] == u'.') {
            ++m_pos;
            // A point needs at least one digit after it, and so does an exponent after its
            // optional sign: "1." and "1e+" both fail.
            if (!skipDigits())
                return invalid;
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == u'e' || m_text[m_pos] == u'E')) {
            ++m_pos;
            if (m_pos < m_text.size() && (m_text[m_pos] == u'+' || m_text[m_pos] == u'-'))
                ++m_pos;
            if (!skipDigits())
                return invalid;
        }
        return std::nullopt;
    }

    bool digitAt(qsizetype pos) const { return pos < m_text.size() && m_text[pos] >= u'0' && m_text[pos] <= u'9'; }

    // Returns whether it moved at all, which is how callers demand at least one digit.
    bool skipDigits()
    {
        const qsizetype start = m_pos;
        while (digitAt(m_pos))
            ++m_pos;
        return m_pos > start;
    }

    static bool isHexDigit(QChar c)
    {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    }

    void skipSpace()
    {
        // These four are the only white space JSON knows; a no-break space, for one, is left for
        // the caller to reject.
        while (m_pos < m_text.size() && QStringView(u" \t\n\r").contains(m_text[m_pos]))
            ++m_pos;
    }

    ParseError fail(QString reason) const { return ParseError{m_pos, std::move(reason)}; }

    QStringView m_text;
    qsizetype m_pos = 0;
    // The opening bracket of each container still open, innermost last.
    std::vector<char16_t> m_open;
};

SyntaxIssue issueAt(const QString& text, qsizetype offset, QString reason)
{
    const QStringView before = QStringView(text).left(offset);
    const qsizetype lineStart = before.lastIndexOf(u'\n') + 1;
    SyntaxIssue issue;
    issue.line = int(before.count(u'\n')) + 1;
    issue.column = int(offset - lineStart) + 1;
    issue.message = std::move(reason);
    return issue;
}

} // namespace

namespace JsonCheck {

QString blankComments(const QString& text)
{
    // The result keeps the source's lines but not always its offsets, and the commas blanked above
    // are gone from it too.
    return blank(text).text;
}

QList<SyntaxIssue> check(const QString& text, Comments comments)
{
    const bool allowComments = comments == Comments::allowed;
    Blanked parsed;
    if (allowComments) {
        parsed = blank(text);
    } else {
        parsed.text = text;
    }
    // Text of nothing but white space, or nothing but comments where they are allowed, has no
    // issues; the validator would call it an unexpected end.
    if (parsed.text.trimmed().isEmpty())
        return {};
    const std::optional<ParseError> error = Validator(parsed.text).run();
    if (!error)
        return {};
    // The table is filled only when comments are allowed, so the same flag has to decide here. Its
    // extra last entry covers an error at the very end.
    const qsizetype offset = allowComments ? parsed.origin[std::size_t(error->offset)] : error->offset;
    return {issueAt(text, offset, error->reason)};
}

} // namespace JsonCheck
