#pragma once

#include <QString>
#include <QStringList>

// Why a reply of the hosted account could not be read, with what the user is
// told (`describeReadFailure`). The path names the keys from the top of the
// reply down to the offending value; list positions appear as numbers.
struct ReadFailure {
    enum class Kind {
        // A value of another JSON type, or null where a value is required.
        wrongType,
        // A required key is missing; the path ends with it.
        missingKey,
        // Anything else (unparsable JSON, a malformed id or date), in `detail`.
        other,
    };

    Kind kind = Kind::other;
    QStringList path;
    QString detail;

    bool operator==(const ReadFailure&) const = default;
};

QString describeReadFailure(const ReadFailure& failure);
