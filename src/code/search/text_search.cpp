#include "code/search/text_search.h"

#include "platform/icu_bridge.h"

#include <QStringList>

#include <unicode/regex.h>

struct TextSearch::Pattern::Compiled {
    std::unique_ptr<icu::RegexPattern> regex;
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
    UParseError where{};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> regex(
        icu::RegexPattern::compile(toIcu(pattern), options.matchCase ? 0 : UREGEX_CASE_INSENSITIVE, where, status));
    if (U_FAILURE(status) || !regex)
        return std::unexpected(Failure::badPattern);
    auto compiled = std::make_shared<Pattern::Compiled>();
    compiled->regex = std::move(regex);
    return Pattern(std::move(compiled));
}

QString TextSearch::escapedTemplate(const QString& text)
{
    return withBackslashes(text, u"\\$");
}

std::expected<TextSearch::Replaced, TextSearch::Failure>
TextSearch::replaceMatches(const QString& text, const Pattern& pattern, const QString& templateText,
                           const std::optional<SearchMatch>& only)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.compiled().regex->matcher(status));
    if (U_FAILURE(status))
        return std::unexpected(Failure::badPattern);
    matcher->setTimeLimit(stepLimit, status);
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
