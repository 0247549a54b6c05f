#include "model/branch_slug.h"

#include "platform/icu_bridge.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>

#include <memory>

namespace {

constexpr qsizetype maximumLength = 60;

// A character is a grapheme cluster; its first code point decides, so a letter
// keeps the accents that follow it.
bool isLetterOrNumber(UChar32 codePoint)
{
    return (U_GET_GC_MASK(codePoint) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

} // namespace

QString branchSlug(const QString& text)
{
    icu::UnicodeString lower = toIcu(text);
    lower.toLower(icu::Locale::getRoot());

    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return {};
    characters->setText(lower);

    // Characters of the slug. A "-" is only written before a letter or number that
    // follows a gap, so the slug never starts with one or holds a run of them.
    QStringList slug;
    bool gap = false;
    for (int32_t start = characters->first(), end = characters->next();
         end != icu::BreakIterator::DONE && slug.size() < maximumLength; start = end, end = characters->next()) {
        if (!isLetterOrNumber(lower.char32At(start))) {
            gap = true;
            continue;
        }
        if (gap && !slug.isEmpty())
            slug.append(QStringLiteral("-"));
        gap = false;
        // The "-" may have taken the last place; it is dropped below.
        if (slug.size() < maximumLength)
            slug.append(fromIcu(lower.tempSubStringBetween(start, end)));
    }
    if (!slug.isEmpty() && slug.constLast() == u"-")
        slug.removeLast();
    return slug.join(QString());
}
