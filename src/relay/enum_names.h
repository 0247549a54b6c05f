#pragma once

#include <QLatin1String>
#include <QString>

#include <array>
#include <concepts>
#include <optional>

namespace MacLink {

// How an enumeration the link carries is named: `name(case)` gives its raw
// text and `from(text)` its case, none for any other text.
template <typename Enum> struct EnumNames;

template <typename Enum>
concept NamedEnum = requires(Enum value, const QString& text) {
    { EnumNames<Enum>::name(value) } -> std::convertible_to<QString>;
    { EnumNames<Enum>::from(text) } -> std::same_as<std::optional<Enum>>;
};

// Names from a table of raw texts in the order of the cases.
template <typename Enum, const auto& table> struct NamesFromTable {
    static QString name(Enum value) { return QString::fromLatin1(table[std::size_t(value)]); }
    static std::optional<Enum> from(const QString& text)
    {
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (text == QLatin1String(table[i]))
                return Enum(i);
        }
        return std::nullopt;
    }
};

template <NamedEnum Enum> QString enumName(Enum value)
{
    return EnumNames<Enum>::name(value);
}

template <NamedEnum Enum> std::optional<Enum> enumFromName(const QString& text)
{
    return EnumNames<Enum>::from(text);
}

} // namespace MacLink
