#pragma once

#include "forge/authorized_request.h"
#include "forge/forge.h"
#include "forge/rate_limit.h"
#include "forge/repo_slug.h"
#include "model/provider.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class Defaults;
class HTTPTransport;
class ModelContext;
class Project;
class QObject;
class RemoteSource;
class TokenStore;
struct RepositoryFacts;

// Brings linked projects in line with their forges: one batch read per
// provider, the facts written into each repository link, the cached pull
// requests refreshed, open issues imported as tasks, one save at the end.
// Holds no state between calls; everything a sync learns lives in the model.
class SyncService {
public:
    // Gives the forge of a provider; the sync keeps it alive while it reads.
    using ForgeFactory = std::function<std::shared_ptr<const Forge>(Provider)>;

    // A default branch whose head moved to a fresh commit since the last sync.
    struct TipMove {
        QUuid projectID;
        RepoSlug slug;
        Provider provider = Provider::github;
        QString branch;
        QString oid;
        std::optional<QString> headline;
        friend bool operator==(const TipMove&, const TipMove&) = default;
    };

    struct Outcome {
        // The first budget a forge reported during the sync.
        std::optional<RateLimit> rateLimit;
        int repositoriesRead = 0;
        // "owner/name" of each project whose forge answered without it.
        QStringList repositoriesMissing;
        // Providers whose saved token the forge refused, once each.
        QList<Provider> refused;
        QList<TipMove> tipsMoved;
    };

    using Done = std::function<void(std::expected<Outcome, ClientError>)>;

    // A project's repository link and the owner and name read from it.
    struct Repository {
        RemoteSource* remote = nullptr;
        RepoSlug slug;
    };
    // Fails as the forges' client error "No repo attached to this project"
    // when the project has no link or its name does not split in two.
    static std::expected<Repository, ClientError> repository(const Project& project);

    // Creates the branch `name` on the project's forge at the head of the
    // repository's default branch (the first branch listed when none is
    // marked), answering through `done` while `receiver` lives. Refuses, as
    // the forges' client error with a sentence of its own, a repository
    // without branches and a name already taken; writes nothing locally.
    void makeTaskBranch(const QString& name, const Project& project, const QObject* receiver,
                        Forge::Done<void> done) const;

    // What a sync writes: the whole link, or only the pull request rows (and
    // an empty node id).
    enum class Reach { everything, pullRequestsOnly };
    explicit SyncService(ForgeFactory forge, Reach reach = Reach::everything);

    // The factory every caller passes: GitLab's client on the configured host
    // with its saved token, or GitHub's router across the saved logins, both
    // over `transport` and the tokens of `tokens`; GitLab's renews a refused
    // token through `gitLabRenewal`. `transport` and `defaults` must outlive
    // the factory and what it makes.
    static ForgeFactory defaultForge(HTTPTransport& transport, Defaults& defaults, TokenStore tokens,
                                     AuthorizedRequest::Renewal gitLabRenewal = {});

    // Reads every linked project's repository and answers through `done` while
    // `receiver` lives. A read that fails marks its projects' links failed and
    // the sync goes on; it fails with the first forge error only when nothing
    // at all came back. The projects must stay alive until `done` runs.
    void sync(const QList<Project*>& projects, ModelContext& context, const QDateTime& now, const QObject* receiver,
              Done done) const;

    // Writes one repository's facts into the project's link and rows; gives
    // the default branch's move when its head changed to a fresh commit.
    std::optional<TipMove> applyFacts(const RepositoryFacts& facts, Project& project, ModelContext& context,
                                      const QDateTime& now) const;

private:
    ForgeFactory m_forge;
    Reach m_reach = Reach::everything;
};
