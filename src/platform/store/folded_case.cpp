#include "platform/store/folded_case.h"

#include <QChar>

QString foldedCase(QStringView text)
{
    // Unit by unit, as Qt's case-insensitive comparison goes: the low half of a
    // surrogate pair stands for the folded pair, the high half for itself.
    QString folded(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    char16_t last = 0;
    for (const QChar unit : text) {
        char32_t character = unit.unicode();
        if (QChar::isLowSurrogate(character) && QChar::isHighSurrogate(last))
            character = QChar::surrogateToUcs4(last, char16_t(character));
        last = unit.unicode();
        const char32_t foldedCharacter = QChar::toCaseFolded(character);
        *out++ = QChar::requiresSurrogates(foldedCharacter) ? QChar::lowSurrogate(foldedCharacter)
                                                            : char16_t(foldedCharacter);
    }
    return folded;
}
