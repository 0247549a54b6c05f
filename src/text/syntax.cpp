/*
 * Splits source text into coloured tokens in one forward scan driven by a language table, while
 * Markdown goes to its own tokenizer. At each position step() tries comments, strings, numbers,
 * tags and words in turn; the first that applies emits a token, or none, and returns where to go
 * on, so tokens ascend and never overlap. Little state carries over between steps: whether a
 * declared name is due, whether a markup tag is open, and how deep in braces it is. Words are
 * classified from that state, the word sets, their neighbours and their letter case.
 */
#include "text/syntax.h"

#include "text/markdown_tokenizer.h"

#include <QSet>
#include <QVarLengthArray>

#include <unicode/uchar.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

constexpr bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Every code unit above ASCII counts, so names in any script (and both halves
// of a surrogate pair) stay inside one word.
constexpr bool isWordCharacter(char16_t c)
{
    return c > 127 || isAsciiLetter(c) || isDigit(c) || c == u'$' || c == u'_';
}

constexpr bool isWhiteSpace(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

constexpr bool isBlankUnit(char16_t c)
{
    return c == u' ' || c == u'\t';
}

QSet<QString> wordSet(std::initializer_list<const char16_t*> words)
{
    QSet<QString> set;
    for (const char16_t* word : words)
        set.insert(QString::fromUtf16(word));
    return set;
}

// Words after which the next name is a declared function.
const QSet<QString>& declarationWords()
{
    // C++ runs this initialisation once, even when several threads arrive here together.
    static const QSet<QString> words = wordSet({u"func", u"function", u"def", u"fn", u"fun"});
    return words;
}

// Literal constants of the common languages; they win over a table's keywords.
const QSet<QString>& constantWords()
{
    static const QSet<QString> words =
        wordSet({u"true", u"false", u"nil", u"null", u"undefined", u"None", u"True", u"False", u"self", u"Self",
                 u"this", u"super", u"NaN", u"Infinity", u"NULL", u"TRUE", u"FALSE"});
    return words;
}

// Words after which a JSX tag may open; after any other word a "<" compares.
const QSet<QString>& wordsBeforeTag()
{
    static const QSet<QString> words = wordSet({u"return", u"yield", u"await", u"default", u"case", u"in", u"of"});
    return words;
}

// Looks a word up without copying it.
bool contains(const QSet<QString>& set, QStringView word)
{
    return set.contains(QString::fromRawData(word.data(), word.size()));
}

struct LetterCases {
    bool startsUpper = false;
    bool hasUpper = false;
    bool hasLower = false;
};

// Upper case is the Unicode categories Lu and Lt, lower case Ll, tested per
// scalar value.
LetterCases letterCases(QStringView word)
{
    LetterCases cases;
    for (qsizetype k = 0; k < word.size();) {
        char32_t scalar = word[k].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(scalar) && k + 1 < word.size() && word[k + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(word[k], word[k + 1]);
            width = 2;
        }
        bool upper = false;
        bool lower = false;
        if (scalar < 128) {
            upper = scalar >= U'A' && scalar <= U'Z';
            lower = scalar >= U'a' && scalar <= U'z';
        } else {
            const int8_t type = u_charType(UChar32(scalar));
            upper = type == U_UPPERCASE_LETTER || type == U_TITLECASE_LETTER;
            lower = type == U_LOWERCASE_LETTER;
        }
        if (k == 0)
            cases.startsUpper = upper;
        // Digits and underscores set neither flag, so MAX_2 still counts as upper case throughout.
        cases.hasUpper = cases.hasUpper || upper;
        cases.hasLower = cases.hasLower || lower;
        k += width;
    }
    return cases;
}

// One forward pass. Every step consumes at least one code unit and returns the
// position where the pass goes on.
class Pass {
public:
    // Keeps views and a reference, no copies: the text and the language, whose marker strings
    // `lineComments` points into, must outlive the pass.
    Pass(QStringView text, const SyntaxLanguage& language)
        : text(text), t(reinterpret_cast<const char16_t*>(text.utf16())), n(text.size()), language(language)
    {
        for (const QString& marker : language.lineComments)
            lineComments.append(marker);
        for (QChar quote : language.quotes)
            quotes.append(quote.unicode());
    }

    QList<Syntax::Token> run()
    {
        qsizetype i = 0;
        while (i < n) {
            const char16_t c = t[i];
            // Only white space may stand between a declaration word and its name: in "func (r T)
            // size" the bracket clears the flag, so r isn't taken for the declared name.
            if (!isWhiteSpace(c) && !isWordStart(c))
                declaration = false;
            i = step(i, c);
        }
        // Moving the member out leaves it empty, so a pass serves for one run.
        return std::move(tokens);
    }

private:
    QStringView text;
    const char16_t* t;
    qsizetype n;
    const SyntaxLanguage& language;
    QVarLengthArray<QStringView, 2> lineComments;
    QVarLengthArray<char16_t, 4> quotes;
    QList<Syntax::Token> tokens;
    // The last word was a declaration keyword, so the next name is a function.
    bool declaration = false;
    // Set from a tag's name to its closing ">"; names met meanwhile outside braces are attributes.
    bool tagOpen = false;
    // Depth of braces inside the open tag. A ">" closes the tag only at zero, so the arrow in
    // onClick={() => f(1)} leaves it open.
    qsizetype braceDepth = 0;

    qsizetype emit(qsizetype from, qsizetype to, SyntaxKind kind)
    {
        tokens.append({{from, to - from}, kind});
        return to;
    }

    bool isWordStart(char16_t c) const
    {
        return (isWordCharacter(c) && !isDigit(c)) || (c == u'@' && language.atWords);
    }

    bool isQuote(char16_t c) const { return std::find(quotes.begin(), quotes.end(), c) != quotes.end(); }

    bool standsAt(qsizetype i, QStringView marker) const
    {
        // The length test comes before sliced(), which requires its range to lie within the text.
        // An empty marker never matches; otherwise it would match at every position.
        return !marker.isEmpty() && n - i >= marker.size() && t[i] == marker[0].unicode() &&
               text.sliced(i, marker.size()) == marker;
    }

    // Comments and strings are consumed whole, so a "//" inside quotes opens no comment, and a ">"
    // in a quoted attribute never reaches the tag tracking at the end.
    qsizetype step(qsizetype i, char16_t c)
    {
        if (const std::optional<qsizetype> end = lineCommentEnd(i))
            return emit(i, *end, SyntaxKind::comment);
        if (const std::optional<qsizetype> end = blockCommentEnd(i))
            return emit(i, *end, SyntaxKind::comment);
        if (isQuote(c))
            return string(i, c);
        if (isDigit(c))
            return number(i);
        if (c == u'<' && language.markup)
            return markupTag(i);
        if (isWordStart(c))
            return word(i);
        if (tagOpen) {
            if (c == u'>' && braceDepth == 0)
                tagOpen = false;
            else if (c == u'{')
                ++braceDepth;
            else if (c == u'}' && braceDepth > 0)
                --braceDepth;
        }
        return i + 1;
    }

    std::optional<qsizetype> lineCommentEnd(qsizetype i) const
    {
        for (QStringView marker : lineComments) {
            if (!standsAt(i, marker))
                continue;
            // "#" also appears inside words and shell expansions ($#, a#b).
            if (marker == u"#" && i > 0 && t[i - 1] != u'\t' && t[i - 1] != u'\n' && t[i - 1] != u' ')
                return std::nullopt;
            const qsizetype lineFeed = text.indexOf(u'\n', i + marker.size());
            return lineFeed < 0 ? n : lineFeed;
        }
        return std::nullopt;
    }

    std::optional<qsizetype> blockCommentEnd(qsizetype i) const
    {
        if (!language.blockComment || !standsAt(i, language.blockComment->open))
            return std::nullopt;
        const QStringView close = language.blockComment->close;
        const qsizetype found = text.indexOf(close, i + language.blockComment->open.size());
        return found < 0 ? n : found + close.size();
    }

    qsizetype string(qsizetype i, char16_t quote)
    {
        if (language.tripleQuotes && i + 2 < n && t[i + 1] == quote && t[i + 2] == quote) {
            const char16_t triple[] = {quote, quote, quote};
            const qsizetype found = text.indexOf(QStringView(triple, 3), i + 3);
            return emit(i, found < 0 ? n : found + 3, SyntaxKind::string);
        }
        const bool spansLines = quote == u'`' && language.multilineBackticks;
        qsizetype j = i + 1;
        while (j < n) {
            const char16_t c = t[j];
            if (c == quote)
                break;
            if (c == u'\\') {
                j += 2;
                continue;
            }
            if (c == u'\n' && !spansLines)
                break;
            ++j;
        }
        // The closing quote, or the line feed where an unclosed string stops,
        // belongs to the string.
        const qsizetype end = std::min(j + 1, n);
        SyntaxKind kind = SyntaxKind::string;
        // Unlike colonFollows(), this needs no white space after the colon: in {"a":1} the quoted
        // a is a key.
        if (language.keysBeforeColon && end < n) {
            qsizetype k = end;
            while (k < n && isBlankUnit(t[k]))
                ++k;
            if (k < n && t[k] == u':')
                kind = SyntaxKind::property;
        }
        return emit(i, end, kind);
    }

    qsizetype number(qsizetype i)
    {
        if (i > 0 && isWordCharacter(t[i - 1]))
            return i + 1;
        qsizetype j = i + 1;
        // A dot joins only when a digit follows it: 3.14 is one number, 1..5 is two. Letters join
        // as well, so 0xFF and 10px stay whole.
        while (j < n && (isWordCharacter(t[j]) || (t[j] == u'.' && j + 1 < n && isDigit(t[j + 1]))))
            ++j;
        return emit(i, j, SyntaxKind::number);
    }

    qsizetype markupTag(qsizetype i)
    {
        // A "<" within an open tag, even inside its braces, starts no new one, so the state
        // describes one tag at a time.
        if (tagOpen)
            return i + 1;
        const bool closing = i + 1 < n && t[i + 1] == u'/';
        const qsizetype nameStart = i + (closing ? 2 : 1);
        if (nameStart >= n || !(isAsciiLetter(t[nameStart]) || t[nameStart] == u'_'))
            return i + 1;
        if (*language.markup == SyntaxLanguage::Markup::jsx && !closing && i > 0 && !tagMayOpenAfter(i))
            return i + 1;
        qsizetype j = nameStart + 1;
        while (j < n && (isWordCharacter(t[j]) || t[j] == u'-' || t[j] == u'.' || t[j] == u':'))
            ++j;
        emit(nameStart, j, SyntaxKind::tag);
        tagOpen = true;
        braceDepth = 0;
        return j;
    }

    // In script code a "<" opens a tag only where an expression can begin; after
    // a name, a call or an index it is a comparison.
    bool tagMayOpenAfter(qsizetype i) const
    {
        qsizetype k = i - 1;
        while (k >= 0 && isWhiteSpace(t[k]))
            --k;
        if (k < 0)
            return true;
        if (t[k] == u')' || t[k] == u']')
            return false;
        if (!isWordCharacter(t[k]))
            return true;
        qsizetype start = k;
        // Walks back over the whole word: for "return <div" the "<" is at 7, k stops at 5 and
        // start at 0, which gives "return".
        while (start > 0 && isWordCharacter(t[start - 1]))
            --start;
        return contains(wordsBeforeTag(), text.sliced(start, k + 1 - start));
    }

    qsizetype word(qsizetype i)
    {
        qsizetype j = i + 1;
        // A hyphen joins only between word characters: font-size is one word, while a trailing
        // hyphen stays outside.
        while (j < n && (isWordCharacter(t[j]) ||
                         (language.hyphens == Hyphens::join && t[j] == u'-' && j + 1 < n && isWordCharacter(t[j + 1]))))
            ++j;
        const QStringView word = text.sliced(i, j - i);
        const std::optional<SyntaxKind> kind = classify(word, i, j);
        // Set anew by every word, so it lasts for one name. A declaration word counts only when it
        // was classified as a keyword, which requires the language to list it.
        declaration = kind == SyntaxKind::keyword && contains(declarationWords(), word);
        return kind ? emit(i, j, *kind) : j;
    }

    // The first rule that fits wins, so the order matters: keywords come before the call test,
    // keeping "if(" a keyword, and calls before members, making size in "a.size()" a function. A
    // word that fits no rule gets no token.
    std::optional<SyntaxKind> classify(QStringView word, qsizetype start, qsizetype end) const
    {
        if (language.atWords && word[0] == u'@') {
            if (word.size() == 1)
                return std::nullopt;
            return SyntaxKind::keyword;
        }
        // Attribute names, even those spelled like a keyword, such as class or for; inside braces
        // the rules below apply.
        if (tagOpen && braceDepth == 0)
            return SyntaxKind::property;
        if (declaration)
            return SyntaxKind::function;
        if (contains(constantWords(), word))
            return SyntaxKind::constant;
        if (contains(language.keywords, word))
            return SyntaxKind::keyword;
        if (language.keysBeforeColon && colonFollows(end))
            return SyntaxKind::property;
        if (end < n && t[end] == u'(')
            return SyntaxKind::function;
        if (start > 0 && t[start - 1] == u'.')
            return SyntaxKind::property;
        // Where capitalised names are types, Widget and HTTPServer are types; MAX_SIZE is a
        // constant. A lone T has no lower-case letter and is too short for a constant, so it gets
        // no token.
        const LetterCases cases = letterCases(word);
        if (language.capitalisedTypes && cases.startsUpper && cases.hasLower)
            return SyntaxKind::type;
        if (word.size() >= 2 && cases.hasUpper && !cases.hasLower)
            return SyntaxKind::constant;
        return std::nullopt;
    }

    // A key's colon ends the text or is followed by white space, so "a:hover"
    // and "https:" make no key.
    bool colonFollows(qsizetype end) const
    {
        // Blanks may precede the colon: "name : x" makes a key, "std::x" doesn't.
        qsizetype k = end;
        while (k < n && isBlankUnit(t[k]))
            ++k;
        return k < n && t[k] == u':' && (k + 1 == n || isWhiteSpace(t[k + 1]));
    }
};

} // namespace

QList<Syntax::Token> Syntax::tokenize(QStringView text, const SyntaxLanguage& language)
{
    if (language.isMarkdown)
        return MarkdownTokenizer::tokenize(text);
    return Pass(text, language).run();
}
