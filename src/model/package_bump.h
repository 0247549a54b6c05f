#pragma once

#include "model/raw_text_enum.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

// The size of a version jump, from the largest down. Where a jump may be missing
// the value is optional, and absent means no jump.
enum class PackageBump { major, minor, patch };

template <> struct RawTexts<PackageBump> {
    static constexpr auto cases = std::to_array<RawTextCase<PackageBump>>({
        {PackageBump::major, "major"},
        {PackageBump::minor, "minor"},
        {PackageBump::patch, "patch"},
    });
};

// The major and minor number of a version text.
struct VersionParts {
    qint64 major = 0;
    qint64 minor = 0;

    friend bool operator==(const VersionParts&, const VersionParts&) = default;
};

// A version read for ordering: three numbers, missing ones 0, and the
// pre-release identifiers in order (empty for a release).
struct ParsedVersion {
    std::array<qint64, 3> numbers{};
    QStringList prerelease;

    friend bool operator==(const ParsedVersion&, const ParsedVersion&) = default;
};

// Drops one leading "v", splits at every "." (empty pieces kept) and reads the
// leading run of numeric characters of the first two pieces as decimal numbers.
// A run that is empty or is no decimal number, and a missing piece, give 0.
VersionParts versionParts(QStringView version);

// The lenient reading: blanks and tabs trimmed, any run of leading "v", "V" and
// "=" dropped, build metadata after "+" dropped, the pre-release after the first
// "-", and one to three dot-separated decimal numbers before it. None when the
// numbers are missing, more than three, or not 64-bit decimals.
std::optional<ParsedVersion> parseVersion(QStringView version);

// Semantic-versioning precedence: -1, 0 or 1 as `a` ranks below, equal to or
// above `b`; none when either does not parse.
std::optional<int> compareVersions(QStringView a, QStringView b);

// The jump from one version to a newer one: none when either is absent or
// empty, or when `to` does not rank above `from` (the same version spelled
// otherwise, or a downgrade); otherwise major when the major number grows, else
// minor when the minor number grows, else patch. Versions the lenient reading
// refuses (1.2.3.4, 2.0.0rc1) rank by their pieces' leading numbers when both
// begin with a digit, and not at all otherwise.
std::optional<PackageBump> bumpBetween(const std::optional<QString>& from, const std::optional<QString>& to);

// The largest of the jumps present; none when there is none.
std::optional<PackageBump> largestBump(const QList<std::optional<PackageBump>>& bumps);
