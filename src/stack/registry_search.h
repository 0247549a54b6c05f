#pragma once

#include "platform/http_transport.h"
#include "stack/registry_coverage.h"
#include "stack/registry_hit.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

class Defaults;
class QObject;

// Looks a name up in a package registry's public search API, straight from this
// computer, and the registry vocabulary the stack screens share.
struct RegistrySearch {
    // "npm", "packagist", "rubygems", "cargo", "nuget", "wordpress".
    static const QStringList searchable;
    // The searchable ones, then "pypi" and "go": what a package can be added from.
    static const QStringList registries;

    // "PyPI", "NuGet", …; a key the table does not know is its own label.
    static QString label(const QString& registry);
    // None for a key the table does not know.
    static std::optional<RegistryCoverage> coverage(const QString& registry);

    // The query without blanks (Unicode spaces and tabs) at either end.
    static QString trimmed(const QString& query);
    // Whether a trimmed query has the two characters a search needs, counted
    // as a person sees them.
    static bool isLongEnough(const QString& trimmedQuery);

    // The registry's base address (a setting, with the public API as its
    // default) followed by its search path, the query percent-encoded as one
    // value and a limit of 10. None for a registry that cannot be searched.
    static std::optional<QUrl> searchURL(const QString& query, const QString& registry, const Defaults& defaults);

    // The hits of a registry's answer, in its order (RubyGems' cut to 10);
    // none for a body that does not decode or a registry that cannot be searched.
    static QList<RegistryHit> hits(const QByteArray& body, const QString& registry);

    // The registry gave no answer to read: the network, the time limit, or a
    // status outside 200 to 299. What a user is told differs from an answer
    // without hits.
    struct Unanswered {
        friend bool operator==(const Unanswered&, const Unanswered&) = default;
    };
    using Answer = std::expected<QList<RegistryHit>, Unanswered>;

    // Trims the query and, from two characters on, sends one GET that gives up
    // after `limit` without data (10 seconds unless told). `done` runs once, in `context`'s thread and only while it
    // lives, with the hits; with none for a short query, no address or a body
    // that does not decode, and `Unanswered` when the registry did not answer.
    static void search(const QString& query, const QString& registry, HTTPTransport& transport,
                       const Defaults& defaults, QObject* context, std::function<void(Answer)> done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10));
};
