#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QUuid>

#include <chrono>
#include <optional>

// Where the cloud sync resumes: per table, how far the backend's receipt
// times have been read (the newest row received, moved on while the table
// stays quiet), the time pushing last started from, and the account the
// cursors belong to.
namespace CloudStore {

struct Marks {
    QMap<QString, QDateTime> received;
    std::optional<QDateTime> pushedFrom;
    std::optional<QUuid> user;
    // When pushing last started, on this process's steady clock: the time
    // between two rounds is measured on it, never on the wall clock, which
    // may have stepped in between. Never kept, so a launch starts without.
    std::optional<std::chrono::milliseconds> pushedFromSteady;

    friend bool operator==(const Marks&, const Marks&) = default;

    // JSON with "received", "pushedFrom" and "user" (not the steady moment),
    // the optional ones left out when none; dates as seconds since 2001-01-01
    // UTC.
    QByteArray encoded() const;
    // None when the bytes are not such JSON.
    static std::optional<Marks> decode(const QByteArray& json);
};

} // namespace CloudStore
