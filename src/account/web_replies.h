#pragma once

#include "account/read_failure.h"
#include "stack/scan_repo.h"
#include "stack/scan_result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

// The JSON objects the account web API answers with, read whole by the
// account's rules, with its camelCase keys as spelled.
namespace WebReplies {

// What handing a GitHub token over gave.
struct GitHubRegistration {
    struct Installation {
        qint64 installationId = 0;
        QString accountLogin;
        QString accountType;
    };
    QList<Installation> installations;
    std::optional<QString> slug;

    static std::expected<GitHubRegistration, ReadFailure> read(const QByteArray& body);
};

// One provider's scan.
struct ScanPayload {
    QList<ScanResult::Package> packages;
    QList<ScanResult::Stack> stacks;
    qint64 reposScanned = 0;
    std::optional<QList<ScanResult::Skipped>> skipped;

    static std::expected<ScanPayload, ReadFailure> read(const QByteArray& body);
};

// One provider's repositories that the linked accounts reach.
struct Listing {
    QList<ScanRepo> repos;
    std::optional<qint64> unreadable;
    std::optional<QString> error;

    static std::expected<Listing, ReadFailure> read(const QByteArray& body);
};

// The "access_token" of the account's GitLab token reply.
std::expected<std::optional<QString>, ReadFailure> readAccessToken(const QByteArray& body);
// The "code" of a refusal, none when the body is no object with a text "code".
std::optional<QString> refusalCode(const QByteArray& body);

} // namespace WebReplies
