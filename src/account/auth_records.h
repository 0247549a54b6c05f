#pragma once

#include "account/read_failure.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

// The JSON records of the hosted backend's auth service, read by the account
// rules (JsonFields): keys exactly as spelled, optional ones may be missing or
// null, extra ones are ignored.
namespace AuthRecords {

struct Factor {
    QString id;
    std::optional<QString> factorType;
    std::optional<QString> status;

    bool operator==(const Factor&) const = default;
};

struct User {
    QString id;
    std::optional<QString> email;
    // Empty when the reply has no "factors".
    QList<Factor> factors;
};

// The token endpoint's reply, and a verified code's.
struct Session {
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    std::optional<qint64> expiresIn;
    std::optional<User> user;
};

struct Challenge {
    QString id;
};

std::expected<Session, ReadFailure> readSession(const QByteArray& body);
std::expected<User, ReadFailure> readUser(const QByteArray& body);
std::expected<Challenge, ReadFailure> readChallenge(const QByteArray& body);
// A refusal's message: the first present of "error_description", "message",
// "msg" and "error"; none when the body is no such object.
std::optional<QString> refusalMessage(const QByteArray& body);

} // namespace AuthRecords
