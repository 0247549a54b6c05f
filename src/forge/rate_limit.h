#pragma once

#include <QDateTime>

// GitHub's query budget as a read reports it.
struct RateLimit {
    qint64 cost = 0;
    qint64 remaining = 0;
    QDateTime resetAt;

    friend bool operator==(const RateLimit&, const RateLimit&) = default;
};
