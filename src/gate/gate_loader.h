#pragma once

#include "forge/commit_pipeline.h"
#include "forge/forge.h"
#include "forge/sync_service.h"
#include "gate/gate_file.h"
#include "gate/gate_subject.h"
#include "model/merge_method.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

class DeployWatch;
class ModelContext;
class Project;
class PullRequestCache;
class RemoteSource;
class ReviewRecord;

// Gathers what the gate needs of one change and the bench does not keep (the
// head commit's checks, the reading record moved to the head, the changed
// files with their read keys and the reads carried over), and carries out
// the gate's actions on the forge and the model. The gate screen talks to
// neither itself: it shows this state and calls these actions, each of which
// answers with a problem text or none for success.
class GateLoader : public QObject {
    Q_OBJECT

public:
    // A branch merged through the gate, which the bench may offer to clean up.
    struct MergedBranch {
        // owner/repo
        QString remotePath;
        QString branch;
        QString mergedHead;
        // "#12" or "!12"
        QString ref;
        friend bool operator==(const MergedBranch&, const MergedBranch&) = default;
    };
    // What the gate asks of the window it is shown in. `owner` outlives the
    // gate: the base branch's catch-up after a merge reports to it once the
    // gate has been left.
    struct Window {
        QPointer<QObject> owner;
        // The bench's transient status line.
        std::function<void(const QString&)> showStatus;
        // The folder of a clone of the repository (owner/repo) on this computer.
        std::function<std::optional<QString>(const QString& remotePath)> localClone;
        // The folder of such a clone that has the branch checked out.
        std::function<std::optional<QString>(const QString& remotePath, const QString& branch)> checkoutOnBranch;
        // The tokens a push to GitHub tries first, in order, handed to `done`
        // on the context's thread once the keychain has answered.
        std::function<void(const QObject* context, std::function<void(QStringList)> done)> pushTokens;
        std::function<void(const MergedBranch&)> mergedBranch;
        // The app's watch of merged commits' checks and deployments.
        QPointer<DeployWatch> deploys;
        // Back to the place before the gate.
        std::function<void()> leaveGate;
        // Opens the Code section on the branch, with the draft for its agent.
        std::function<void(const QString& branch, const std::optional<QString>& draft)> openInCode;
        // Opens the settings where the forges are signed in to.
        std::function<void()> openConnections;
    };
    using Done = std::function<void(std::optional<QString> problem)>;

    // `openCache` is the cached row of an open change, null for a finished
    // one; `forge` is the forge of the project's repository.
    GateLoader(ModelContext& context, Project& project, GateSubject subject, PullRequestCache* openCache,
               const Forge& forge, Window window, QObject* parent = nullptr);

    const GateSubject& subject() const { return m_subject; }
    const QList<GateFile>& files() const { return m_files; }
    ReviewRecord* record() const { return m_record; }
    // Replaces the gate while set: why loading failed.
    const std::optional<QString>& failure() const { return m_failure; }
    bool isLoading() const { return m_isLoading; }
    // The failure came of having no usable sign-in to the forge: signing in
    // is what helps, not trying again.
    bool needsSignIn() const { return m_needsSignIn; }
    const std::optional<CommitPipeline>& pipeline() const { return m_pipeline; }
    // The folder on this computer where the head branch is checked out.
    const std::optional<QString>& checkout() const { return m_checkout; }
    // Commits on the local head branch that the forge's head lacks.
    qint64 unpushed() const { return m_unpushed; }
    // The repository is a GitLab one, which names the forge and the kind of
    // change in texts.
    bool isGitLab() const;

    // Reads the head's checks, moves the reading record to the head, lists
    // the files and carries over the reads of those that did not change.
    void load();
    // Finds the head branch's checkout on this computer and counts what it
    // holds that the forge has not seen.
    void refreshLocalBranch(std::function<void()> then);
    // Merges at the head that was read, with the reading in the merge
    // commit's trailer; refuses when the change's head moved since.
    void merge(MergeMethod method, Done done);
    void markReady(Done done);
    // The branches the change could move to.
    void loadBases(std::function<void(std::expected<QStringList, ClientError>)> done);
    void retarget(const QString& base, Done done);
    // Pushes the head branch from its checkout on this computer.
    void push(Done done);
    void openInCode();
    void back();

Q_SIGNALS:
    void changed();

private:
    class BranchPush;

    std::expected<SyncService::Repository, ClientError> repository() const;
    void readPipeline(std::function<void()> then);
    void readFiles(int generation);
    void finish(std::optional<QString> failure);
    void save();
    // The facts of the merge commit's trailer, with the reader the forge
    // knows; none without a record or files.
    void readRecord(std::function<void(std::optional<ReadRecord>)> done);
    void afterMerge(const QString& mergeOid);
    void catchUpBase(const QString& status);
    void watchDeploys(const QString& mergeOid);
    QString changeRef() const;
    QString forgeName() const;

    ModelContext& m_context;
    Project& m_project;
    const GateSubject m_subject;
    PullRequestCache* m_openCache;
    const Forge& m_forge;
    const Window m_window;
    QList<GateFile> m_files;
    ReviewRecord* m_record = nullptr;
    std::optional<QString> m_failure;
    bool m_needsSignIn = false;
    bool m_isLoading = true;
    std::optional<CommitPipeline> m_pipeline;
    std::optional<QString> m_checkout;
    qint64 m_unpushed = 0;
    // Answers of an earlier load that a newer one overtook are dropped.
    int m_generation = 0;
};
