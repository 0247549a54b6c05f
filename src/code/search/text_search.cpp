#include "code/search/text_search.h"

#include "code/search/blanks.h"
#include "code/search/byte_sieve.h"
#include "code/search/line_sieve.h"
#include "code/search/required_literal.h"

#include "platform/icu_bridge.h"

#include <QStringList>

#include <unicode/regex.h>

struct TextSearch::Pattern::Compiled {
    std::unique_ptr<icu::RegexPattern> regex;
    // Lines without a run of text every match holds are not matched, nor
    // files whose bytes lack it.
    std::optional<LineSieve> sieve;
    std::optional<ByteSieve> fileSieve;
};

namespace {

// The characters that mean something in an ICU pattern outside a class.
constexpr QStringView patternSpecials = u"\\^$.|?*+()[]{}";

// `text` with a backslash before each of `specials`.
QString withBackslashes(const QString& text, QStringView specials)
{
    QString result;
    result.reserve(text.size() * 2);
    for (const QChar character : text) {
        if (specials.contains(character))
            result.append(u'\\');
        result.append(character);
    }
    return result;
}

// A matcher of `pattern` that gives up after `stepLimit`; null when ICU
// cannot make one.
std::unique_ptr<icu::RegexMatcher> limitedMatcher(const TextSearch::Pattern& pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.compiled().regex->matcher(status));
    if (U_FAILURE(status))
        return nullptr;
    matcher->setTimeLimit(TextSearch::stepLimit, status);
    return matcher;
}

// The sieves of a pattern: none, or both for the run every match holds.
struct Sieves {
    std::optional<LineSieve> lines;
    std::optional<ByteSieve> files;
};

std::expected<TextSearch::Pattern, TextSearch::Failure> compile(const QString& pattern, uint32_t flags,
                                                                Sieves sieves = {})
{
    UParseError where{};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> regex(icu::RegexPattern::compile(toIcu(pattern), flags, where, status));
    if (U_FAILURE(status) || !regex)
        return std::unexpected(TextSearch::Failure::badPattern);
    auto compiled = std::make_shared<TextSearch::Pattern::Compiled>();
    compiled->regex = std::move(regex);
    compiled->sieve = std::move(sieves.lines);
    compiled->fileSieve = std::move(sieves.files);
    return TextSearch::Pattern(std::move(compiled));
}

// One code unit of a glob as an ICU pattern that matches only itself, inside
// a class or out of it; a backslash would split a surrogate pair.
QString literal(QChar character)
{
    return character.isLetterOrNumber() || character.isSurrogate() ? QString(character) : QString(u'\\') + character;
}

// Where the class opening at `open` closes; -1 when it never does, and the
// "[" is then a plain character. A "]" first in the class is one of it.
qsizetype classEnd(QStringView glob, qsizetype open)
{
    qsizetype index = open + 1;
    if (index < glob.size() && glob[index] == u'!')
        ++index;
    if (index < glob.size() && glob[index] == u']')
        ++index;
    for (; index < glob.size(); ++index) {
        if (glob[index] == u'\\')
            ++index;
        else if (glob[index] == u']')
            return index;
    }
    return -1;
}

// The class of `glob` from `open` to `close` as an ICU set.
QString globClass(QStringView glob, qsizetype open, qsizetype close)
{
    QString result(u'[');
    qsizetype index = open + 1;
    if (glob[index] == u'!') {
        result += u'^';
        ++index;
    }
    for (; index < close; ++index) {
        if (glob[index] == u'\\' && index + 1 < close)
            result += literal(glob[++index]);
        else
            result += glob[index] == u'-' ? QString(u'-') : literal(glob[index]);
    }
    return result + u']';
}

// The glob's characters as an ICU pattern, by gitignore's rules for them.
QString globBody(QStringView glob)
{
    QString result;
    for (qsizetype index = 0; index < glob.size(); ++index) {
        const QChar character = glob[index];
        if (character == u'*' && index + 1 < glob.size() && glob[index + 1] == u'*') {
            const bool startsComponent = index == 0 || glob[index - 1] == u'/';
            if (startsComponent && index + 2 < glob.size() && glob[index + 2] == u'/') {
                result += u"(?:.*/)?";
                index += 2;
            } else {
                result += u".*";
                ++index;
            }
        } else if (character == u'*') {
            result += u"[^/]*";
        } else if (character == u'?') {
            result += u"[^/]";
        } else if (character == u'\\' && index + 1 < glob.size()) {
            result += literal(glob[++index]);
        } else if (const qsizetype close = character == u'[' ? classEnd(glob, index) : -1; close > 0) {
            result += globClass(glob, index, close);
            index = close;
        } else {
            result += literal(character);
        }
    }
    return result;
}

} // namespace

QString TextSearch::message(Failure failure)
{
    switch (failure) {
    case Failure::badPattern:
        return QStringLiteral("That isn't a pattern the search can read.");
    case Failure::badTemplate:
        return QStringLiteral("The replacement names a group the pattern doesn't have.");
    case Failure::tooSlow:
        return QStringLiteral("That pattern takes too long to match, so the search stopped.");
    }
    return {};
}

std::expected<TextSearch::Pattern, TextSearch::Failure> TextSearch::makePattern(const SearchOptions& options)
{
    QString pattern = options.regex ? options.query : withBackslashes(options.query, patternSpecials);
    if (options.wholeWord)
        pattern = QStringLiteral("\\b(?:") + pattern + QStringLiteral(")\\b");
    const QString required = options.regex ? requiredLiteral(options.query) : options.query;
    const LetterCase letters = options.matchCase ? LetterCase::matched : LetterCase::ignored;
    return compile(pattern, options.matchCase ? 0 : UREGEX_CASE_INSENSITIVE,
                   {LineSieve::make(required, letters), ByteSieve::make(required, letters)});
}

bool TextSearch::mayMatch(const Pattern& pattern, QByteArrayView bytes)
{
    return !pattern.compiled().fileSieve || pattern.compiled().fileSieve->mayHold(bytes);
}

std::vector<TextSearch::Pattern> TextSearch::compileGlobs(const QString& list)
{
    std::vector<Pattern> patterns;
    for (const QStringView glob : QStringView(list).split(u',', Qt::SkipEmptyParts)) {
        if (auto pattern = globToRegex(glob))
            patterns.push_back(std::move(*pattern));
    }
    return patterns;
}

std::optional<TextSearch::Pattern> TextSearch::globToRegex(QStringView glob)
{
    glob = Blanks::trimmed(glob);
    if (glob.isEmpty())
        return std::nullopt;
    if (glob.endsWith(u'/'))
        glob.chop(1);
    const QString anchor = glob.contains(u'/') ? QStringLiteral("^") : QStringLiteral("(?:^|/)");
    if (glob.startsWith(u'/'))
        glob = glob.sliced(1);
    auto pattern = compile(anchor + globBody(glob) + QStringLiteral("(?:/|$)"), 0);
    if (!pattern)
        return std::nullopt;
    return std::move(*pattern);
}

bool TextSearch::anyMatches(const std::vector<Pattern>& patterns, QStringView path)
{
    const icu::UnicodeString text(false, reinterpret_cast<const char16_t*>(path.utf16()),
                                  static_cast<int32_t>(path.size()));
    for (const Pattern& pattern : patterns) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(pattern.compiled().regex->matcher(text, status));
        if (U_SUCCESS(status) && matcher->find(status))
            return true;
    }
    return false;
}

std::expected<QList<SearchMatch>, TextSearch::Failure> TextSearch::findMatches(QStringView text, const Pattern& pattern,
                                                                               int limit)
{
    const std::unique_ptr<icu::RegexMatcher> matcher = limitedMatcher(pattern);
    if (!matcher)
        return std::unexpected(Failure::badPattern);
    // The text is read in place; each line is a region of it with opaque
    // bounds, so nothing before or after the line takes part in a match.
    const icu::UnicodeString whole(false, reinterpret_cast<const char16_t*>(text.utf16()),
                                   static_cast<int32_t>(text.size()));
    matcher->reset(whole);
    std::optional<LineSieve::Walk> sieved;
    if (pattern.compiled().sieve)
        sieved.emplace(*pattern.compiled().sieve, text);
    QList<SearchMatch> found;
    UErrorCode status = U_ZERO_ERROR;
    int number = 1;
    for (qsizetype start = 0;; ++number) {
        if (sieved) {
            const qsizetype line = sieved->nextLine(start);
            if (line < 0)
                return found;
            number += int(text.sliced(start, line - start).count(u'\n'));
            start = line;
        }
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        matcher->region(start, end, status);
        while (matcher->find(status)) {
            const qsizetype location = matcher->start(status);
            const qsizetype length = matcher->end(status) - location;
            if (length == 0)
                continue;
            const TextRange range{location - start, length};
            Preview preview = matchPreview(text.sliced(start, end - start), range);
            found.append({number, range, std::move(preview.text), preview.range});
            if (found.size() >= limit)
                return found;
        }
        if (U_FAILURE(status))
            return std::unexpected(Failure::tooSlow);
        if (end == text.size())
            return found;
        start = end + 1;
    }
}

TextSearch::Preview TextSearch::matchPreview(QStringView line, TextRange range)
{
    qsizetype indentation = 0;
    while (indentation < range.location && indentation < line.size() && Blanks::isBlank(line[indentation]))
        ++indentation;
    const bool cutBefore = range.location - indentation >= 41;
    const qsizetype start = cutBefore ? range.location - 40 : indentation;
    const bool cutAfter = line.size() - range.end() >= 121;
    const qsizetype stop = cutAfter ? range.end() + 120 : line.size();
    QString text;
    text.reserve(stop - start + 2);
    if (cutBefore)
        text += u'…';
    text += line.sliced(start, stop - start);
    if (cutAfter)
        text += u'…';
    return {std::move(text), {range.location - start + (cutBefore ? 1 : 0), range.length}};
}

QString TextSearch::escapedTemplate(const QString& text)
{
    return withBackslashes(text, u"\\$");
}

std::expected<TextSearch::Replaced, TextSearch::Failure>
TextSearch::replaceMatches(const QString& text, const Pattern& pattern, const QString& templateText,
                           const std::optional<SearchMatch>& only)
{
    const std::unique_ptr<icu::RegexMatcher> matcher = limitedMatcher(pattern);
    if (!matcher)
        return std::unexpected(Failure::badPattern);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString replacement = toIcu(templateText);

    QStringList lines = text.split(u'\n');
    int count = 0;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (only && only->line != index + 1)
            continue;
        const icu::UnicodeString line = toIcu(lines[index]);
        matcher->reset(line);
        QString changed;
        int32_t copied = 0;
        // Where the matcher's own appending stands: the end of the last match.
        int32_t appended = 0;
        bool replacedHere = false;
        while (matcher->find(status)) {
            const int32_t start = matcher->start(status);
            const int32_t end = matcher->end(status);
            icu::UnicodeString expanded;
            matcher->appendReplacement(expanded, replacement, status);
            if (U_FAILURE(status))
                return std::unexpected(Failure::badTemplate);
            expanded.remove(0, start - appended);
            appended = end;
            const bool kept =
                end > start && (!only || (only->range.location == start && only->range.length == end - start));
            if (!kept)
                continue;
            changed += lines[index].sliced(copied, start - copied) + fromIcu(expanded);
            copied = end;
            replacedHere = true;
            ++count;
        }
        // The matcher stops with an error only when it ran out of steps or of
        // its backtracking stack.
        if (U_FAILURE(status))
            return std::unexpected(Failure::tooSlow);
        if (replacedHere)
            lines[index] = changed + lines[index].sliced(copied);
    }
    if (count == 0)
        return Replaced{text, 0};
    return Replaced{lines.join(u'\n'), count};
}
