#pragma once

// The shape shared by the model's enumerations: each is stored and exchanged as
// a short raw text, and a text that names no case reads as no value. An
// enumeration takes part by specialising RawTexts with its cases in
// declaration order.

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <type_traits>

template <typename E> struct RawTextCase {
    E value;
    const char* raw;
};

template <typename E> struct RawTexts;

template <typename E>
concept RawTextEnum = std::is_enum_v<E> && requires
{
    RawTexts<E>::cases;
};

template <RawTextEnum E> QString rawText(E value)
{
    for (const RawTextCase<E>& entry : RawTexts<E>::cases) {
        if (entry.value == value)
            return QLatin1StringView(entry.raw);
    }
    return {};
}

// Compares the whole text, exactly and case-sensitively. Model getters read
// their enumerations through this on every call, so it compares unit by unit
// and leaves a case at its first difference.
template <RawTextEnum E> std::optional<E> fromRawText(QStringView text)
{
    for (const RawTextCase<E>& entry : RawTexts<E>::cases) {
        qsizetype i = 0;
        while (i < text.size() && entry.raw[i] != '\0' && text[i].unicode() == char16_t(uchar(entry.raw[i])))
            ++i;
        if (i == text.size() && entry.raw[i] == '\0')
            return entry.value;
    }
    return std::nullopt;
}

// Every case in declaration order, unless the enumeration says otherwise.
template <RawTextEnum E> QList<E> allCases()
{
    QList<E> cases;
    for (const RawTextCase<E>& entry : RawTexts<E>::cases)
        cases.append(entry.value);
    return cases;
}
