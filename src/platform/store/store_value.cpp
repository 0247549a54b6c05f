#include "platform/store/store_value.h"

#include <array>

namespace {

// The value of each ASCII hexadecimal digit, -1 for every other character.
constexpr std::array<signed char, 128> hexDigits = [] {
    std::array<signed char, 128> table{};
    table.fill(-1);
    for (int i = 0; i < 10; ++i)
        table[size_t('0' + i)] = char(i);
    for (int i = 0; i < 6; ++i) {
        table[size_t('A' + i)] = char(10 + i);
        table[size_t('a' + i)] = char(10 + i);
    }
    return table;
}();

int hexDigit(char u)
{
    return uchar(u) < hexDigits.size() ? hexDigits[uchar(u)] : -1;
}

} // namespace

std::optional<QUuid> StoreValue<QUuid>::uuidFromStoredText(QByteArrayView text)
{
    if (text.size() != 36)
        return std::nullopt;
    const char* digits = text.data();
    char bytes[16];
    int count = 0;
    for (int i = 0; i < 36; i += 2) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (digits[i] != '-')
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
