#pragma once

#include "git/git_change.h"
#include "git/git_command.h"
#include "git/git_operation.h"
#include "git/git_state.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stop_token>

// The git picture of the checkout a window shows, and the git operations the
// user starts on it, one at a time. Lives on the interface thread; git runs on
// the thread pool and its results come back here before anything changes.
class SourceControl : public QObject {
    Q_OBJECT

public:
    // Work for `perform`: runs off the interface thread with the checkout folder.
    using Work = std::function<GitCommand::Result(const QString& checkout)>;
    // Work that git may leave half done without harm, such as a fetch or a
    // push: it stops its git when asked.
    using StoppableWork = std::function<GitCommand::Result(const QString& checkout, std::stop_token stop)>;

    explicit SourceControl(QObject* parent = nullptr);

    // Absent before the first read, after a failed read and right after the
    // checkout changes.
    const std::optional<GitState>& state() const { return m_state; }
    const std::optional<QString>& checkout() const { return m_checkout; }
    // The text of the operation under way; absent when idle.
    const std::optional<QString>& busy() const { return m_busy; }
    // The message of the last failed operation.
    const std::optional<QString>& problem() const { return m_problem; }
    // The user read the message: it goes.
    void clearProblem() { setProblem(std::nullopt); }
    // Pending commit messages by checkout folder path.
    const QHash<QString, QString>& messages() const { return m_messages; }

    // Points at `folder` and reads its status, or marks one more read when a
    // read is in flight. Returns at once.
    void read(const std::optional<QString>& folder);

    // Runs `work` on the checkout unless there is none or an operation is
    // already under way; `followUp` runs here after a success. The status is
    // read again afterwards either way.
    void perform(const QString& busyText, Work work, std::function<void()> followUp = {});
    void perform(const QString& busyText, StoppableWork work, std::function<void()> followUp = {});
    // The operation under way can be stopped.
    bool canStop() const { return m_stop.has_value(); }
    // Stops it: its git ends, and the failure says it was stopped.
    void stop();

    // The pending commit message of the current checkout.
    QString message() const;
    void setMessage(const QString& text);

    bool isConflicted(const QString& path) const;

    // Status read: blocks up to git's time limit. Nothing when the folder is not
    // in a repository or git failed or timed out.
    static std::optional<GitState> readStatus(const QString& checkout);

    // Source-control actions. Each blocks until git ends: run them as the work
    // of `perform`.
    static GitCommand::Result discard(const QList<GitChange>& changes, const QString& checkout);
    // Stages the paths as they are, resolved conflicts included.
    static GitCommand::Result stage(const QStringList& paths, const QString& checkout);
    // Stages every change of the paths, new and removed files included; of
    // the whole checkout when no path is given. A file still in conflict is
    // left as it is: `stage` marks it resolved.
    static GitCommand::Result stageChanges(const QStringList& paths, const QString& checkout);
    static GitCommand::Result unstage(const QStringList& paths, GitState::Head head, const QString& checkout);
    static GitCommand::Result unstageAll(GitState::Head head, const QString& checkout);
    // The side of a conflict a whole file is taken from.
    enum class Side { current, incoming };
    // Checks the file out from one side of the conflict, leaving it unstaged.
    static GitCommand::Result takeSide(Side side, const QString& path, const QString& checkout);
    // What a commit takes: the index as it is, or every change staged first
    // (as `stageChanges` stages them).
    enum class Scope { staged, everything };
    static GitCommand::Result commit(const QString& message, Scope scope, const QString& checkout);
    static GitCommand::Result abort(GitOperation::Kind kind, const QString& checkout);
    static GitCommand::Result continueOperation(GitOperation::Kind kind, const QString& checkout);
    static GitCommand::Result pull(const QString& checkout, std::stop_token stop = {});
    static GitCommand::Result mergeOrigin(const QString& branch, const QString& checkout, std::stop_token stop = {});
    // Pushes the branch to its configured upstream.
    static GitCommand::Result push(const QString& checkout, std::stop_token stop = {});
    static GitCommand::Result fetch(const QString& checkout, std::stop_token stop = {});

Q_SIGNALS:
    void stateChanged();
    void checkoutChanged();
    void busyChanged();
    void problemChanged();
    void messagesChanged();

private:
    void readPass();
    // Runs the work of `perform` and takes its result back here.
    void runPerformed(std::function<GitCommand::Result()> work, std::function<void()> followUp);
    void setState(std::optional<GitState> state);
    void setBusy(std::optional<QString> busy);
    void setProblem(std::optional<QString> problem);

    std::optional<GitState> m_state;
    std::optional<QString> m_checkout;
    std::optional<QString> m_busy;
    std::optional<QString> m_problem;
    QHash<QString, QString> m_messages;
    // The stop of the operation under way, when it has one.
    std::optional<std::stop_source> m_stop;
    bool m_reading = false;
    bool m_readAgain = false;
};
