#pragma once

// Conversions between Qt's and ICU's value types. Both keep text as UTF-16, so
// text crosses without re-encoding; instants cross as milliseconds since 1970.

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <cmath>

inline icu::UnicodeString toIcu(QStringView text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int32_t>(text.size()));
}

inline QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

inline UDate toUDate(const QDateTime& instant)
{
    return static_cast<UDate>(instant.toMSecsSinceEpoch());
}

inline QDateTime fromUDate(UDate instant)
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(instant)), Qt::UTC);
}

// ICU's NFC normalizer, made once; null when ICU cannot give one.
inline const icu::Normalizer2* nfcNormalizer()
{
    static const icu::Normalizer2* const instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
        return U_SUCCESS(status) ? normalizer : nullptr;
    }();
    return instance;
}
