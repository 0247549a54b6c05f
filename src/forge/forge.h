#pragma once

#include "forge/branch_summary.h"
#include "forge/changed_file.h"
#include "forge/client_error.h"
#include "forge/closed_change.h"
#include "forge/commit_pipeline.h"
#include "forge/forge_read.h"
#include "forge/merge_message.h"
#include "forge/opened_change.h"
#include "forge/repo_slug.h"
#include "forge/repository_summary.h"
#include "model/merge_method.h"

#include <QList>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

class QObject;

// The one interface through which the bench talks to a code forge. Every
// operation answers through `done`, exactly once and only while `context`
// lives, with its result or the forge's error; it may be called before the
// operation returns. The argument lists carry what
// either forge needs (GitHub names repositories and changes by their node
// ids, GitLab by slug and number); each forge uses its own part, and callers
// always pass all of it.
//
// A forge implements every operation: one that holds several logins does so
// as a `ForgeRouting`, which runs each operation on one repository on the
// forge of the login that reaches it.
class Forge {
public:
    template <typename T> using Result = std::expected<T, ClientError>;
    template <typename T> using Done = std::function<void(Result<T>)>;

    virtual ~Forge() = default;

    // The login the saved sign-in belongs to.
    virtual void login(const QObject* context, Done<std::optional<QString>> done) const = 0;
    // The login that reaches the repository; the sign-in's login unless the
    // forge holds several.
    virtual void loginReaching(const RepoSlug& slug, const QObject* context, Done<std::optional<QString>> done) const;
    virtual void repositories(const QObject* context, Done<QList<RepositorySummary>> done) const = 0;
    // The facts of all of them, in one call.
    virtual void read(const QList<RepoSlug>& slugs, const QObject* context, Done<ForgeRead> done) const = 0;
    virtual void changedFiles(const RepoSlug& slug, qint64 number, const QObject* context,
                              Done<QList<ChangedFile>> done) const = 0;
    virtual void branches(const RepoSlug& slug, const QObject* context, Done<QList<BranchSummary>> done) const = 0;
    // At most `limit`, most recently updated first.
    virtual void closedChanges(const RepoSlug& slug, int limit, const QObject* context,
                               Done<QList<ClosedChange>> done) const = 0;
    // `name` starts at `oid`, the head of `base`.
    virtual void createBranch(const RepoSlug& slug, const QString& repositoryID, const QString& name,
                              const QString& oid, const QString& base, const QObject* context, Done<void> done) const = 0;
    virtual void openChange(const RepoSlug& slug, const QString& repositoryID, const QString& head, const QString& base,
                            const QString& title, const QString& body, const QObject* context,
                            Done<OpenedChange> done) const = 0;
    // Merges only while the head is still `expectedHeadOid`; gives the merge
    // commit's id, or the empty text when the forge names none. Without a
    // message the forge writes the commit texts.
    virtual void merge(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& expectedHeadOid,
                       MergeMethod method, const std::optional<MergeMessage>& message, const QObject* context,
                       Done<QString> done) const = 0;
    // What ran on the commit. Fails with a sentence of its own unless the
    // forge reads pipelines.
    virtual void pipeline(const RepoSlug& slug, const QString& oid, const QObject* context,
                          Done<CommitPipeline> done) const = 0;
    virtual void openDraftChange(const RepoSlug& slug, const QString& repositoryID, const QString& head,
                                 const QString& base, const QString& title, const QString& body, const QObject* context,
                                 Done<OpenedChange> done) const = 0;
    // GitLab takes the draft marker off the current title.
    virtual void markReady(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& title,
                           const QObject* context, Done<void> done) const = 0;
    virtual void updateDescription(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& body,
                                   const QObject* context, Done<void> done) const = 0;
    virtual void retarget(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& base,
                          const QObject* context, Done<void> done) const = 0;

    // A branch name with each "/"-separated part slugged (empty parts and
    // parts whose slug is empty dropped).
    static QString branchPathSlug(const QString& name);
    // The description, closed by "Closes " and the issue two line feeds below
    // it unless it already says so.
    static QString changeBody(const QString& description, const std::optional<QString>& issue);
};
