#include "platform/store/store_value.h"

namespace {

int hexDigit(char16_t u)
{
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

std::optional<QUuid> StoreValue<QUuid>::uuidFromStoredText(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    const char16_t* digits = text.utf16();
    char bytes[16];
    int count = 0;
    for (int i = 0; i < 36; i += 2) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (digits[i] != u'-')
                return std::nullopt;
            ++i;
        }
        const int high = hexDigit(digits[i]);
        const int low = hexDigit(digits[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[count++] = char(high << 4 | low);
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes, sizeof bytes));
}
