#include "text/grapheme_bounds.h"

#include "platform/icu_bridge.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>

namespace {

// Below the first combining mark nothing joins its neighbour but a carriage
// return before a line feed, which never joins here.
constexpr char16_t firstJoiner = 0x0300;

} // namespace

struct GraphemeBounds::Breaker {
    explicit Breaker(QStringView text)
    {
        UErrorCode status = U_ZERO_ERROR;
        iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            qFatal("ICU has no grapheme break rules: %s", u_errorName(status));
        utext_openUChars(&source, reinterpret_cast<const UChar*>(text.utf16()), int64_t(text.size()), &status);
        iterator->setText(&source, status);
    }
    ~Breaker() { utext_close(&source); }

    std::unique_ptr<icu::BreakIterator> iterator;
    UText source = UTEXT_INITIALIZER;
};

GraphemeBounds::GraphemeBounds(QStringView text) : m_text(text) {}

GraphemeBounds::~GraphemeBounds() = default;

GraphemeBounds::Breaker& GraphemeBounds::breaker() const
{
    if (!m_breaker)
        m_breaker = std::make_unique<Breaker>(m_text);
    return *m_breaker;
}

bool GraphemeBounds::isBoundary(qsizetype at) const
{
    if (at <= 0 || at >= m_text.size())
        return true;
    const char16_t before = m_text[at - 1].unicode();
    const char16_t after = m_text[at].unicode();
    if (before == u'\n' || after == u'\n' || (before < firstJoiner && after < firstJoiner))
        return true;
    return breaker().iterator->isBoundary(int32_t(at));
}

qsizetype GraphemeBounds::start(qsizetype at) const
{
    if (isBoundary(at))
        return std::clamp<qsizetype>(at, 0, m_text.size());
    // ICU moves an offset inside a surrogate pair to the pair's start before
    // looking back, which would pass over the cluster's own start: its end
    // is found first, and the boundary before that.
    icu::BreakIterator& iterator = *breaker().iterator;
    iterator.following(int32_t(at));
    return iterator.previous();
}

qsizetype GraphemeBounds::end(qsizetype at) const
{
    if (isBoundary(at))
        return std::clamp<qsizetype>(at, 0, m_text.size());
    return breaker().iterator->following(int32_t(at));
}

TextRange GraphemeBounds::widened(TextRange range) const
{
    const qsizetype from = start(range.location);
    if (range.length <= 0)
        return {from, 0};
    return {from, end(range.end()) - from};
}
