#include "text/markdown_tokenizer.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <vector>

namespace {

struct InlineRule {
    const char16_t* expression;
    SyntaxKind kind;
};

// Tried in this order; a later rule never takes a stretch that overlaps an
// earlier match on the same line.
constexpr std::array<InlineRule, 4> inlineRules = {{
    {uR"(`[^`\n]+`)", SyntaxKind::string},
    {uR"(\*\*[^*\n]+\*\*|__[^_\n]+__)", SyntaxKind::constant},
    {uR"((?<![*\w])\*[^*\s][^*\n]*\*(?!\*)|(?<![_\w])_[^_\s][^_\n]*_(?!_))", SyntaxKind::constant},
    {uR"(\]\([^)\s]+\))", SyntaxKind::property},
}};

constexpr const char16_t* listMarkerExpression = uR"(^\s*([-*+]|\d+\.|>)\s)";

// Compiled once and shared read-only; an expression that does not compile
// stays null and is skipped.
struct Patterns {
    std::unique_ptr<icu::RegexPattern> listMarker;
    std::array<std::unique_ptr<icu::RegexPattern>, inlineRules.size()> inlines;
};

std::unique_ptr<icu::RegexPattern> compile(const char16_t* expression)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError error;
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString(expression), 0, error, status));
    return U_SUCCESS(status) ? std::move(pattern) : nullptr;
}

const Patterns& patterns()
{
    static const Patterns compiled = [] {
        Patterns p;
        p.listMarker = compile(listMarkerExpression);
        for (size_t k = 0; k < inlineRules.size(); ++k)
            p.inlines[k] = compile(inlineRules[k].expression);
        return p;
    }();
    return compiled;
}

// Matchers are not shareable, so every call makes its own.
std::unique_ptr<icu::RegexMatcher> matcherFor(const std::unique_ptr<icu::RegexPattern>& pattern)
{
    if (!pattern)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(status));
    return U_SUCCESS(status) ? std::move(matcher) : nullptr;
}

// White space for the line tests: the Unicode space separators and the tab.
bool isSpace(char16_t c)
{
    if (c < 128)
        return c == u' ' || c == u'\t';
    return u_charType(c) == U_SPACE_SEPARATOR;
}

struct Stretch {
    qsizetype start;
    qsizetype end;
    SyntaxKind kind;
};

class Lines {
public:
    explicit Lines(QStringView text) : text(text)
    {
        listMarker = matcherFor(patterns().listMarker);
        for (size_t k = 0; k < inlineRules.size(); ++k)
            inlines[k] = matcherFor(patterns().inlines[k]);
    }

    QList<Syntax::Token> run()
    {
        qsizetype offset = 0;
        while (true) {
            const qsizetype lineFeed = text.indexOf(u'\n', offset);
            const qsizetype end = lineFeed < 0 ? text.size() : lineFeed;
            line(offset, text.sliced(offset, end - offset));
            if (lineFeed < 0)
                break;
            offset = end + 1;
        }
        return std::move(tokens);
    }

private:
    QStringView text;
    std::unique_ptr<icu::RegexMatcher> listMarker;
    std::array<std::unique_ptr<icu::RegexMatcher>, inlineRules.size()> inlines;
    QList<Syntax::Token> tokens;
    bool inFence = false;
    // The stretches taken on the current line, ascending and disjoint.
    std::vector<Stretch> taken;
    std::vector<Stretch> found;
    std::vector<Stretch> merged;

    void emit(qsizetype offset, qsizetype start, qsizetype end, SyntaxKind kind)
    {
        tokens.append({{offset + start, end - start}, kind});
    }

    void line(qsizetype offset, QStringView line)
    {
        qsizetype first = 0;
        while (first < line.size() && isSpace(line[first].unicode()))
            ++first;
        const QStringView trimmed = line.sliced(first);
        if (trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~")) {
            emit(offset, 0, line.size(), SyntaxKind::string);
            inFence = !inFence;
            return;
        }
        if (inFence) {
            if (!line.isEmpty())
                emit(offset, 0, line.size(), SyntaxKind::string);
            return;
        }
        if (trimmed.startsWith(u'#')) {
            emit(offset, 0, line.size(), SyntaxKind::keyword);
            return;
        }
        if (line.isEmpty())
            return;
        // The line's UTF-16 units, read in place.
        const icu::UnicodeString input(false, reinterpret_cast<const char16_t*>(line.utf16()), int32_t(line.size()));
        if (listMarker) {
            listMarker->reset(input);
            UErrorCode status = U_ZERO_ERROR;
            if (listMarker->find(status) && U_SUCCESS(status))
                emit(offset, listMarker->start64(status), listMarker->end64(status), SyntaxKind::tag);
        }
        inlineStretches(input);
        // The marker sits at the line's start and no inline stretch can begin
        // inside it, so appending in this order keeps the tokens sorted.
        for (const Stretch& stretch : taken)
            emit(offset, stretch.start, stretch.end, stretch.kind);
    }

    void inlineStretches(const icu::UnicodeString& input)
    {
        taken.clear();
        for (size_t k = 0; k < inlineRules.size(); ++k) {
            icu::RegexMatcher* matcher = inlines[k].get();
            if (!matcher)
                continue;
            matcher->reset(input);
            found.clear();
            // Matches come in ascending order, as do the stretches already
            // taken, so one sweep finds the overlaps.
            auto next = taken.cbegin();
            UErrorCode status = U_ZERO_ERROR;
            while (matcher->find(status) && U_SUCCESS(status)) {
                const qsizetype start = matcher->start64(status);
                const qsizetype end = matcher->end64(status);
                while (next != taken.cend() && next->end <= start)
                    ++next;
                if (next == taken.cend() || next->start >= end)
                    found.push_back({start, end, inlineRules[k].kind});
            }
            if (found.empty())
                continue;
            merged.clear();
            std::merge(taken.cbegin(), taken.cend(), found.cbegin(), found.cend(), std::back_inserter(merged),
                       [](const Stretch& a, const Stretch& b) { return a.start < b.start; });
            std::swap(taken, merged);
        }
    }
};

} // namespace

QList<Syntax::Token> MarkdownTokenizer::tokenize(QStringView text)
{
    return Lines(text).run();
}
