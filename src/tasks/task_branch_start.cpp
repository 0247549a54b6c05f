/*
 * Creates a task's git branch, with local git commands when the project has a checkout and through
 * the forge otherwise. start() picks the way and answers through the callback, while make() does
 * the blocking local work: it refuses a taken name, then tries base revisions until one resolves.
 * In both answers an empty optional means success and a text is the problem to show.
 */
#include "tasks/task_branch_start.h"

#include "forge/forge_services.h"
#include "git/git_command.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "platform/background_work.h"

using namespace std::chrono_literals;

namespace {

// The ^{commit} suffix makes a revision that does not lead to a commit fail as well. A run that
// gives no output object counts as not resolving.
bool resolves(const QString& git, const QString& checkout, const QString& revision)
{
    const auto output = GitCommand::run(
        {.arguments = {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
                       QStringLiteral("--end-of-options"), revision + QStringLiteral("^{commit}")},
         .folder = checkout,
         .limit = 20s,
         .program = git});
    return output && output->status == 0;
}

} // namespace

std::optional<QString> TaskBranchStart::make(const QString& name, const QString& checkout, const QString& defaultBranch)
{
    const auto git = GitCommand::locate();
    if (!git)
        return GitCommand::missingMessage(QStringLiteral("."));
    // The full ref path is asked for, so a tag or a remote branch of the same name does not count
    // as taken.
    if (resolves(*git, checkout, QStringLiteral("refs/heads/") + name))
        return QStringLiteral("A branch called %1 already exists.").arg(name);
    // The default branch as this checkout knows it: its own, then origin's, then
    // whatever is checked out when the default is not known here.
    QStringList bases;
    if (!defaultBranch.isEmpty())
        bases << QStringLiteral("refs/heads/") + defaultBranch
              << QStringLiteral("refs/remotes/origin/") + defaultBranch;
    bases << QStringLiteral("HEAD");
    // In a repository without commits even HEAD fails to resolve, which leads to the message
    // below.
    const auto base = std::ranges::find_if(bases, [&](const QString& b) { return resolves(*git, checkout, b); });
    if (base == bases.end())
        return QStringLiteral("This repo has no branches yet.");
    // Without --no-track, git's default setup would make origin's branch the upstream when the
    // base is a remote one.
    const auto output = GitCommand::run({.arguments = {QStringLiteral("branch"), QStringLiteral("--no-track"),
                                                       QStringLiteral("--end-of-options"), name, *base},
                                         .folder = checkout,
                                         .limit = 60s,
                                         .program = *git});
    const GitCommand::Result result = GitCommand::result(output);
    if (result.succeeded)
        return std::nullopt;
    return result.message.value_or(QStringLiteral("git branch failed."));
}

void TaskBranchStart::start(const QString& name, const Project& project, QObject* owner, Done done) const
{
    // The one place that picks where a branch starts.
    if (const std::optional<QString> checkout = project.remote() ? m_locate(project) : std::nullopt) {
        // Read here and captured by value, so the background work never touches the project.
        const QString defaultBranch = project.remote()->cachedDefaultBranch();
        runInBackground(
            owner, [name, checkout = *checkout, defaultBranch] { return make(name, checkout, defaultBranch); },
            std::move(done));
        return;
    }
    // This answer comes before start() returns, unlike that of the background work.
    if (!m_forge)
        return done(ForgeServices::absentMessage());
    SyncService(m_forge).makeTaskBranch(name, project, owner, [done = std::move(done)](Forge::Result<void> made) {
        done(made ? std::nullopt : std::optional(made.error().message()));
    });
}
