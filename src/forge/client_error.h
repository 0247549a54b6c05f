#pragma once

#include "forge/graphql_error.h"
#include "platform/transport_error.h"
#include "model/provider.h"
#include "platform/json_reader.h"
#include "platform/keychain_error.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

// The failure of every forge call, GitHub's and GitLab's alike, with the
// sentence views show for it, which names the forge. Besides the forges' own answers it carries the
// two failures that pass through a client unchanged: a reply that could not be
// read, and a request that got no HTTP answer for a reason other than being
// offline.
struct ClientError {
    enum class Kind {
        // The hourly budget is spent; `resetAt` says when it comes back.
        rateLimited,
        // A pause of `retryAfter` seconds was asked for.
        secondaryRateLimited,
        // Any other status outside 2xx, with `status` and `body`; status 0 and a
        // sentence as body for a refusal of the client's own.
        http,
        // A reply without usable data, with its `errors`.
        graphQL,
        notAuthenticated,
        unauthorized,
        offline,
        // A 2xx reply that is not the record asked for; `detail` says why,
        // for the log.
        undecodable,
        // No HTTP answer, for a reason other than being offline.
        transport,
        // Tavrin's account refused to hand over a fresh GitLab token, with
        // its `status` and `body`.
        renewalRefused,
    };

    Kind kind = Kind::http;
    // The forge the message names: the one that answered, or that the client
    // was about to ask.
    Provider provider = Provider::github;
    std::optional<QDateTime> resetAt;
    double retryAfter = 0;
    int status = 0;
    std::optional<QString> body;
    QList<GraphQLError> errors;
    QString detail;
    TransportError transportError;

    static ClientError rateLimited(std::optional<QDateTime> resetAt);
    static ClientError secondaryRateLimited(double retryAfter);
    static ClientError http(int status, std::optional<QString> body);
    static ClientError graphQL(QList<GraphQLError> errors);
    static ClientError of(Kind kind);
    static ClientError undecodable(QString detail);
    // An answer that is not the JSON asked for.
    static ClientError undecodable(const JsonReader::Error& error);
    static ClientError transport(TransportError error);
    static ClientError renewalRefused(int status, std::optional<QString> body);
    // No token to send: nobody signed in, or the keychain could not say,
    // whose failure then stands in `detail` for the user to read.
    static ClientError signedOut(const std::expected<std::optional<QString>, KeychainError>& token);
    // The same error, said of that forge.
    ClientError from(Provider forge) const;

    QString message() const;
    // What the user reads of an answer from `forge` that could not be read.
    static QString unreadableAnswer(const QString& forge);

    friend bool operator==(const ClientError&, const ClientError&) = default;
};
