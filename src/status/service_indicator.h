#pragma once

#include "model/raw_text_enum.h"

#include <QColor>
#include <QList>

#include <array>

// The health level of a platform or one of its incidents. The raw texts are
// what the account stores as the last alerted level and what agents read.
enum class ServiceIndicator { ok, minor, major, critical, unknown };

template <> struct RawTexts<ServiceIndicator> {
    static constexpr auto cases = std::to_array<RawTextCase<ServiceIndicator>>({
        {ServiceIndicator::ok, "ok"},
        {ServiceIndicator::minor, "minor"},
        {ServiceIndicator::major, "major"},
        {ServiceIndicator::critical, "critical"},
        {ServiceIndicator::unknown, "unknown"},
    });
};

// The rank by which levels combine: unknown ranks below ok, so a level a feed
// could not map never outranks one it could.
int severity(ServiceIndicator indicator);
// The level's fixed colour, the same in every theme; major and critical share one.
QColor color(ServiceIndicator indicator);
// The level in words, as the services screen and the alerts say it:
// "Operational", "Minor issue", "Major outage", "Critical outage", "Unknown".
QString label(ServiceIndicator indicator);
// The first level of highest severity, starting from ok: an empty list gives
// ok, one of only unknown levels gives unknown, and an unknown level beside
// known ones never raises them.
ServiceIndicator worst(const QList<ServiceIndicator>& indicators);
