#include "text/canonical_text.h"

#include "platform/icu_bridge.h"

#include <unicode/normalizer2.h>

namespace {

// Below U+0300 no character decomposes or combines with its neighbour, so a
// text made only of such units is in NFC already; most source lines are.
bool belowCombiningMarks(QStringView text)
{
    for (const QChar unit : text) {
        if (unit.unicode() >= 0x300)
            return false;
    }
    return true;
}

} // namespace

namespace CanonicalText {

std::optional<QString> recomposed(QStringView text)
{
    const icu::Normalizer2* normalizer = nfcNormalizer();
    if (normalizer == nullptr || belowCombiningMarks(text))
        return std::nullopt;
    const icu::UnicodeString source = toIcu(text);
    UErrorCode status = U_ZERO_ERROR;
    if (normalizer->spanQuickCheckYes(source, status) == source.length() || U_FAILURE(status))
        return std::nullopt;
    const icu::UnicodeString result = normalizer->normalize(source, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromIcu(result);
}

bool equal(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    const std::optional<QString> aForm = recomposed(a);
    const std::optional<QString> bForm = recomposed(b);
    if (!aForm && !bForm)
        return false;
    return (aForm ? QStringView(*aForm) : a) == (bForm ? QStringView(*bForm) : b);
}

} // namespace CanonicalText
