#pragma once

#include <QString>

// The account web API's refusals that are not the backend's own words, with
// the sentence the screens show unchanged.
struct TavrinError {
    enum class Kind {
        // The account has a project of that short name backed by another
        // repository (`by`, its key).
        nameTaken,
        // A 401 without the second factor's code.
        rejectedToken,
        scanRateLimited,
        // Neither forge's scan gave a result.
        scanFailed,
        contactRateLimited,
    };

    Kind kind = Kind::rejectedToken;
    QString name;
    QString by;

    QString errorDescription() const;
    friend bool operator==(const TavrinError&, const TavrinError&) = default;
};
