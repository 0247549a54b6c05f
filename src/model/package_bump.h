#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The size of a version jump, from the largest down. Where a jump may be missing
// the value is optional, and absent means no jump.
enum class PackageBump { major, minor, patch };

// The major and minor number of a version text.
struct VersionParts {
    qint64 major = 0;
    qint64 minor = 0;

    friend bool operator==(const VersionParts&, const VersionParts&) = default;
};

// Drops one leading "v", splits at every "." (empty pieces kept) and reads the
// leading run of numeric characters of the first two pieces as decimal numbers.
// A run that is empty or is no decimal number, and a missing piece, give 0.
VersionParts versionParts(QStringView version);

// The jump from one version to another: none when either is absent or empty or
// the texts are equal; otherwise major when the major number grows, else minor
// when the minor number grows, else patch.
std::optional<PackageBump> bumpBetween(const std::optional<QString>& from, const std::optional<QString>& to);

// The largest of the jumps present; none when there is none.
std::optional<PackageBump> largestBump(const QList<std::optional<PackageBump>>& bumps);
