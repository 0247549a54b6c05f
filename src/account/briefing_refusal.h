#pragma once

#include <QString>

#include <optional>

// The account web API's refusal to write a release briefing: the HTTP status
// and the refusal code it sent, if any.
struct BriefingRefusal {
    int status = 0;
    std::optional<QString> code;

    // The sentence the briefing view shows: the code's own when it is one the
    // service is known to send, else one by the status.
    QString message() const;

    bool operator==(const BriefingRefusal&) const = default;
};
