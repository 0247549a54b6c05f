#pragma once

#include <QString>

namespace MacLink {

// What the registry of paired devices makes of a request before anything in
// it is opened or handled.
struct Admission {
    enum class Verdict {
        admitted,
        // Not from an allowed device, or not signed and sealed by one: the
        // reply says so and marks the device unpaired.
        notAllowed,
        // From an allowed device but stale or replayed; `message` says which.
        refused,
    };

    Verdict verdict = Verdict::notAllowed;
    QString message;

    bool operator==(const Admission&) const = default;
};

} // namespace MacLink
