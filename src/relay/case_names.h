#pragma once

#include <QLatin1String>
#include <QString>

#include <array>
#include <optional>

namespace MacLink {

// The case of an enumeration whose raw text is `text`, where `names` lists
// the raw texts in the order of the cases; none for any other text.
template <typename Enum, std::size_t count>
std::optional<Enum> caseNamed(const std::array<const char*, count>& names, const QString& text)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (text == QLatin1String(names[i]))
            return Enum(i);
    }
    return std::nullopt;
}

} // namespace MacLink
