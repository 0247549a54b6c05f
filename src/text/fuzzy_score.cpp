/*
 * Scores candidates by walking a prepared query once through each of them, and ranks paths by the
 * result. The query is cut into lowercase NFC characters up front; a reader then presents each
 * candidate either as plain ASCII units or as grapheme clusters. Both forms offer the same lookups
 * by character position, so one scoring template serves them and must give the same answer for
 * either. Path scoring runs that template over the whole path and again over the name, and ranking
 * reuses one scorer, with its break iterator and buffers, for all paths before sorting the hits.
 */
#include "text/fuzzy_score.h"

#include "platform/icu_bridge.h"

#include <unicode/brkiter.h>
#include <unicode/casemap.h>
#include <unicode/edits.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Never equal to a unit of an ASCII candidate.
constexpr char16_t noAsciiKey = 0xFFFF;

bool isWordSeparator(char16_t unit)
{
    return unit == u'/' || unit == u'-' || unit == u'_' || unit == u'.' || unit == u' ';
}

// Appends `text` to `out` in NFC.
void appendNfc(const icu::UnicodeString& text, icu::UnicodeString& out)
{
    // Without a normalizer the text goes in as it is, so matching still works but tells
    // canonically equal spellings apart.
    const icu::Normalizer2* nfc = nfcNormalizer();
    UErrorCode status = U_ZERO_ERROR;
    if (nfc == nullptr || nfc->isNormalized(text, status))
        out.append(text);
    else
        out.append(nfc->normalize(text, status));
}

std::unique_ptr<icu::BreakIterator> graphemeBreaker()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaker(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // There is no fallback for missing break rules: the process ends here, so callers never get a
    // null iterator.
    if (U_FAILURE(status))
        qFatal("ICU has no grapheme break rules: %s", u_errorName(status));
    return breaker;
}

// The boundaries of the grapheme clusters of `text`: 0 first, the length last.
void graphemeBounds(icu::BreakIterator& breaker, const char16_t* text, int32_t length, std::vector<int32_t>& bounds)
{
    // The vector is reused between calls. Empty text leaves the single entry 0, so loops that run
    // while c + 1 < bounds.size() do nothing.
    bounds.clear();
    UErrorCode status = U_ZERO_ERROR;
    UText source = UTEXT_INITIALIZER;
    utext_openUChars(&source, text, length, &status);
    breaker.setText(&source, status);
    for (int32_t bound = breaker.first(); bound != icu::BreakIterator::DONE; bound = breaker.next())
        bounds.push_back(bound);
    utext_close(&source);
}

UChar32 firstCodePoint(const char16_t* units, int32_t length)
{
    // Needs at least one unit, since the macro reads the first without a check. Clusters taken
    // between two neighbouring bounds are never empty.
    UChar32 codePoint = 0;
    int32_t offset = 0;
    U16_NEXT(units, offset, length, codePoint);
    return codePoint;
}

// The query's characters in NFC, and beside each its single ASCII unit for the
// fast comparison with ASCII candidates.
struct Query {
    QStringList characters;
    // Runs parallel to `characters`; a character without an ASCII form still takes a slot, so one
    // index serves both lists.
    std::vector<char16_t> asciiKeys;
};

Query preparedQuery(const QStringList& characters)
{
    Query query;
    query.characters.reserve(characters.size());
    for (const QString& character : characters) {
        icu::UnicodeString normal;
        appendNfc(toIcu(character), normal);
        query.characters.append(fromIcu(normal));
        const QString& added = query.characters.back();
        // The key is taken after normalizing. "e" gets its own unit, while "é" or a character of
        // several units gets the placeholder and so finds nothing in an ASCII candidate.
        query.asciiKeys.push_back(added.size() == 1 && added[0].unicode() < 0x80 ? added[0].unicode() : noAsciiKey);
    }
    return query;
}

// A query as typed: lowercased as a whole, then every white-space character
// dropped.
Query typedQuery(QStringView typed, icu::BreakIterator& breaker)
{
    // Lowercasing comes before the split because it can change the length; the bounds below
    // therefore belong to the lowered text and not to what was typed.
    icu::UnicodeString lowered = toIcu(typed);
    lowered.toLower(icu::Locale::getRoot());
    std::vector<int32_t> bounds;
    graphemeBounds(breaker, lowered.getBuffer(), lowered.length(), bounds);
    QStringList characters;
    for (size_t c = 0; c + 1 < bounds.size(); ++c) {
        const char16_t* units = lowered.getBuffer() + bounds[c];
        const int32_t length = bounds[c + 1] - bounds[c];
        // The first code point decides for the whole cluster, so a space carrying a combining mark
        // is dropped together with its mark.
        if (!u_isUWhiteSpace(firstCodePoint(units, length)))
            characters.append(QString(reinterpret_cast<const QChar*>(units), length));
    }
    return preparedQuery(characters);
}

// A candidate of ASCII units without a carriage return, the common case of a
// path: every unit is one character and lowercasing is arithmetic.
class AsciiText {
public:
    static bool fits(QStringView text)
    {
        // Or-ing the units together answers for all of them with one test at the end. A carriage
        // return disqualifies the text because "\r\n" is one character, while this form counts
        // each unit as one.
        char16_t all = 0;
        bool carriageReturn = false;
        const char16_t* units = text.utf16();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = units[i];
            all |= unit;
            carriageReturn |= unit == u'\r';
        }
        return all < 0x80 && !carriageReturn;
    }

    explicit AsciiText(QStringView text) : m_units(text.utf16()), m_size(text.size()) {}

    qsizetype size() const { return m_size; }

    // The position after the last slash, or 0 without one: "src/a.cpp" gives 4. A trailing slash
    // gives the size, a name with no characters.
    qsizetype nameStart() const
    {
        for (qsizetype j = m_size; j > 0; --j)
            if (m_units[j - 1] == u'/')
                return j;
        return 0;
    }

    qsizetype find(const Query& query, qsizetype index, qsizetype from) const
    {
        // Only the candidate's side is lowercased here, so an upper-case letter in the query would
        // match nothing.
        const char16_t key = query.asciiKeys[index];
        for (qsizetype j = from; j < m_size; ++j)
            if (lower(m_units[j]) == key)
                return j;
        return -1;
    }

    bool isWordSeparator(qsizetype j) const { return ::isWordSeparator(m_units[j]); }
    // One comparison covers both ends of the range: a unit below 'A' gives a negative difference,
    // which turns into a huge unsigned number. '@' gives -1 and fails the test.
    bool isUpper(qsizetype j) const { return static_cast<unsigned>(m_units[j] - u'A') < 26u; }
    bool isLower(qsizetype j) const { return static_cast<unsigned>(m_units[j] - u'a') < 26u; }

private:
    static char16_t lower(char16_t unit) { return static_cast<unsigned>(unit - u'A') < 26u ? unit + 0x20 : unit; }

    const char16_t* m_units;
    qsizetype m_size;
};

// Any other candidate, split into grapheme clusters. The lowercase form is
// taken of the whole text, which may differ in length (a dotted capital I
// becomes two code points); the case map's edits carry each character's
// bounds over to it, so a position names the same character in both forms.
class GraphemeText {
public:
    // Every buffer is rebuilt for the new candidate but keeps its memory. The bounds and the
    // lowered text must both be ready before the loop, which walks them side by side.
    void assign(QStringView text, icu::BreakIterator& breaker)
    {
        const char16_t* units = text.utf16();
        const auto length = static_cast<int32_t>(text.size());
        graphemeBounds(breaker, units, length, m_bounds);
        lowercase(units, length);

        m_folded.remove();
        // Starts with 0 and gains one end per character, so character j always has both entry j
        // and entry j + 1.
        m_foldedBounds.assign(1, 0);
        m_flags.clear();
        m_nameStart = 0;
        UErrorCode status = U_ZERO_ERROR;
        icu::Edits::Iterator toLowered = m_edits.getFineIterator();
        int32_t loweredStart = 0;
        for (size_t c = 0; c + 1 < m_bounds.size(); ++c) {
            // Maps the cluster's end into the lowered text. For "İa" the source ends 1 and 2
            // become 2 and 3, because the first letter lowers to two code points.
            const int32_t loweredEnd = toLowered.destinationIndexFromSourceIndex(m_bounds[c + 1], status);
            // Normalizing cluster by cluster, not the whole text at once, is what lets each
            // character's end in the folded text be recorded. The temporary string only borrows
            // the lowered units.
            appendNfc(icu::UnicodeString(false, m_lowered.data() + loweredStart, loweredEnd - loweredStart), m_folded);
            m_foldedBounds.push_back(m_folded.length());
            loweredStart = loweredEnd;

            const char16_t* own = units + m_bounds[c];
            const int32_t ownLength = m_bounds[c + 1] - m_bounds[c];
            const UChar32 first = firstCodePoint(own, ownLength);
            quint8 flags = 0;
            if (ownLength == 1 && ::isWordSeparator(own[0]))
                flags |= separator;
            // Case is read from the original units, since the lowered text no longer shows where a
            // hump begins.
            if (u_hasBinaryProperty(first, UCHAR_UPPERCASE))
                flags |= upper;
            if (u_hasBinaryProperty(first, UCHAR_LOWERCASE))
                flags |= lower;
            m_flags.push_back(flags);
            // Each slash overwrites the one before, so the last decides: "a/é.txt" ends with 2,
            // counted in characters and not in units.
            if (ownLength == 1 && own[0] == u'/')
                m_nameStart = static_cast<qsizetype>(c) + 1;
        }
    }

    qsizetype size() const { return static_cast<qsizetype>(m_flags.size()); }
    qsizetype nameStart() const { return m_nameStart; }

    qsizetype find(const Query& query, qsizetype index, qsizetype from) const
    {
        const QString& wanted = query.characters[index];
        for (qsizetype j = from; j < size(); ++j)
            if (folded(j) == wanted)
                return j;
        return -1;
    }

    bool isWordSeparator(qsizetype j) const { return m_flags[j] & separator; }
    bool isUpper(qsizetype j) const { return m_flags[j] & upper; }
    bool isLower(qsizetype j) const { return m_flags[j] & lower; }

private:
    enum Flag : quint8 { separator = 1, upper = 2, lower = 4 };

    // Fills m_lowered and records in m_edits where each part of it came from.
    void lowercase(const char16_t* units, int32_t length)
    {
        // A buffer that is too small makes ICU report the length it needs, and the second round
        // then fits. The buffer never shrinks, so its tail may hold units of an earlier candidate;
        // only the ranges given by the edits are valid.
        for (;;) {
            m_edits.reset();
            UErrorCode status = U_ZERO_ERROR;
            const int32_t written = icu::CaseMap::toLower("", 0, units, length, m_lowered.data(),
                                                          static_cast<int32_t>(m_lowered.size()), &m_edits, status);
            if (status != U_BUFFER_OVERFLOW_ERROR)
                return;
            m_lowered.resize(static_cast<size_t>(written));
        }
    }

    QStringView folded(qsizetype j) const
    {
        return QStringView(m_folded.getBuffer() + m_foldedBounds[j], m_foldedBounds[j + 1] - m_foldedBounds[j]);
    }

    // Entry c in both lists starts the same character: in the source text for the first, in
    // `m_folded` for the second.
    std::vector<int32_t> m_bounds, m_foldedBounds;
    std::vector<char16_t> m_lowered;
    icu::Edits m_edits;
    icu::UnicodeString m_folded;
    std::vector<quint8> m_flags;
    qsizetype m_nameStart = 0;
};

// Hands a candidate to `score` as an AsciiText when it is one, else as a
// GraphemeText whose buffers are kept for the next candidate.
class CandidateReader {
public:
    // The callable is instantiated for both text types and must return the same type for each, or
    // the deduced return type fails to compile.
    template <typename Score> auto read(QStringView candidate, Score&& score)
    {
        if (AsciiText::fits(candidate))
            return score(AsciiText(candidate));
        m_graphemes.assign(candidate, breaker());
        return score(std::as_const(m_graphemes));
    }

    icu::BreakIterator& breaker()
    {
        if (!m_breaker)
            m_breaker = graphemeBreaker();
        return *m_breaker;
    }

private:
    // The iterator carries the text and position it is working on, so a reader serves one thread;
    // each public call builds its own.
    std::unique_ptr<icu::BreakIterator> m_breaker;
    GraphemeText m_graphemes;
};

template <typename Text>
std::optional<int> greedyScore(const Query& query, const Text& text, qsizetype start, qsizetype nameStart)
{
    int score = 0;
    // Starts at -2 so that a first match at position 0 does not look like the continuation of a
    // run.
    qsizetype previous = -2;
    qsizetype position = std::max<qsizetype>(start, 0);
    for (qsizetype index = 0; index < query.characters.size(); ++index) {
        const qsizetype j = text.find(query, index, position);
        if (j < 0)
            return std::nullopt;
        // With "fs" on "src/fuzzy_score.cpp" and the name at 4, 'f' at 4 earns 1 + 3 + 8 and 4 for
        // the slash before it, 16 in all. 's' at 10 earns 1 + 3 and 4 for the underscore, so the
        // total is 24.
        score += 1;
        if (j == previous + 1)
            score += 5;
        if (j >= nameStart)
            score += 3;
        if (j == nameStart)
            score += 8;
        if (j > 0) {
            if (text.isWordSeparator(j - 1))
                score += 4;
            // The 'B' of "fooBar" earns this. It never adds to the separator bonus, as the
            // character before cannot be both a separator and a lower-case letter.
            if (text.isUpper(j) && text.isLower(j - 1))
                score += 4;
        }
        previous = j;
        position = j + 1;
    }
    return score;
}

class PathScorer {
public:
    explicit PathScorer(QStringView typed) : m_query(typedQuery(typed, m_reader.breaker())) {}

    std::optional<int> operator()(QStringView path)
    {
        // Every path then scores 0, without the length being taken off.
        if (m_query.characters.isEmpty())
            return 0;
        return m_reader.read(path, [this](const auto& text) -> std::optional<int> {
            const qsizetype name = text.nameStart();
            std::optional<int> best = greedyScore(m_query, text, 0, name);
            // Matching inside the name alone searches less of the same text:
            // it can only succeed where the match from the start did.
            if (!best)
                return std::nullopt;
            // The greedy pass may spend letters on the folders. "sc" in "src/scan.c" scores 2 from
            // the start, taking 's' at 0 and 'c' at 2, but 25 inside the name, which wins.
            if (name > 0)
                if (const auto inName = greedyScore(m_query, text, name, name))
                    best = std::max(*best, *inName);
            // One point outweighs 99 characters of length: a match of 24 on a path of 19
            // characters gives 2381.
            return *best * 100 - static_cast<int>(text.size());
        });
    }

private:
    // Must stay declared before `m_query`, whose initializer borrows the reader's break iterator.
    CandidateReader m_reader;
    Query m_query;
};

bool isBlankQuery(QStringView text)
{
    // An empty query counts as blank too. A line feed does not: it reaches the scorer, is dropped
    // there as white space, and leaves all paths tied at 0 and sorted by code point.
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c == u'\t' || u_charType(c.unicode()) == U_SPACE_SEPARATOR; });
}

bool codePointLess(QStringView a, QStringView b)
{
    // The last argument asks for code-point order. By plain units a surrogate pair would sort
    // before U+FF5E, although its code point is higher.
    return u_strCompare(a.utf16(), static_cast<int32_t>(a.size()), b.utf16(), static_cast<int32_t>(b.size()), true) < 0;
}

} // namespace

std::optional<int> fuzzyScore(const QStringList& query, QStringView candidate, qsizetype start, qsizetype nameStart)
{
    const Query prepared = preparedQuery(query);
    CandidateReader reader;
    return reader.read(candidate, [&](const auto& text) { return greedyScore(prepared, text, start, nameStart); });
}

std::optional<int> fuzzyPathScore(QStringView query, QStringView path)
{
    return PathScorer(query)(path);
}

QStringList fuzzyRank(QStringView query, const QStringList& paths, qsizetype limit)
{
    // Has to come first: the calls below take the limit as a count that is not negative.
    if (limit <= 0)
        return {};
    if (isBlankQuery(query))
        return paths.first(std::min(limit, paths.size()));

    // Built once, so the query is prepared a single time for all paths.
    PathScorer score(query);
    struct Ranked {
        int score;
        qsizetype index;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(paths.size());
    for (qsizetype index = 0; index < paths.size(); ++index)
        if (const auto pathScore = score(paths[index]))
            ranked.push_back({*pathScore, index});

    const auto shown = std::min<size_t>(static_cast<size_t>(limit), ranked.size());
    // Only the part to be shown gets sorted. Paths that tie in both score and text are identical
    // strings, so their order among themselves cannot be seen.
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(shown), ranked.end(),
                      [&](const Ranked& a, const Ranked& b) {
                          if (a.score != b.score)
                              return a.score > b.score;
                          return codePointLess(paths[a.index], paths[b.index]);
                      });
    QStringList result;
    result.reserve(static_cast<qsizetype>(shown));
    for (size_t i = 0; i < shown; ++i)
        result.append(paths[ranked[i].index]);
    return result;
}
