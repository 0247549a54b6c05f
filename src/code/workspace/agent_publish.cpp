#include "code/workspace/agent_publish.h"

#include "git/git_branches.h"
#include "git/git_command.h"

#include <QFileInfo>

#include <expected>
#include <functional>

using namespace std::chrono_literals;

namespace {

// Git's trimmed output when it ran and said yes; nothing otherwise.
std::optional<QString> publishGitOutput(const QStringList& arguments, const QString& git, const QString& worktree)
{
    const auto output = GitCommand::run({.arguments = arguments, .folder = worktree, .limit = 10s, .program = git});
    if (!output || output->status != 0)
        return std::nullopt;
    return output->stdout.trimmed();
}

using GitOutput = std::function<std::optional<QString>(const QStringList& arguments)>;

// Git run in the worktree, or why it cannot be.
std::expected<GitOutput, QString> worktreeGit(const QString& worktree)
{
    const std::optional<QString> git = GitCommand::locate();
    if (!git)
        return std::unexpected(GitCommand::missingMessage(QStringLiteral(".")));
    return [git = *git, worktree](const QStringList& arguments) { return publishGitOutput(arguments, git, worktree); };
}

// The branch the worktree is on, when git can tell.
std::optional<QString> worktreeBranch(const GitOutput& output)
{
    return output({QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("HEAD")});
}

// Whether the worktree has commits beyond the base: origin's copy of it when
// there is one, since what goes beyond what origin already shows is the work.
bool publishHasCommits(const AgentHandoff::Handoff& handoff, const GitOutput& output)
{
    const bool originHasBase =
        output({QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
                QStringLiteral("refs/remotes/origin/") + handoff.base})
            .has_value();
    const QString base = originHasBase ? QStringLiteral("origin/") + handoff.base : handoff.base;
    const std::optional<QString> count = output({QStringLiteral("rev-list"), QStringLiteral("--count"),
                                                 QStringLiteral("--end-of-options"), base + QStringLiteral("..HEAD")});
    bool counted = false;
    const qint64 commits = count ? count->toLongLong(&counted) : 0;
    return counted && commits > 0;
}

} // namespace

AgentHandoff::WorkCheck AgentHandoff::checkWork(const Handoff& handoff, const QString& worktree)
{
    const auto git = worktreeGit(worktree);
    if (!git)
        return {.kind = WorkCheck::Kind::failed, .message = git.error()};
    const GitOutput& output = *git;
    if (const std::optional<QString> current = worktreeBranch(output); current != handoff.branch)
        return {.kind = WorkCheck::Kind::offBranch, .branch = current};
    const std::optional<QString> status = output({QStringLiteral("status"), QStringLiteral("--porcelain")});
    if (!status)
        return {.kind = WorkCheck::Kind::failed,
                .message = QStringLiteral("git couldn't read ") + QFileInfo(worktree).fileName() + u'.'};
    const auto lines = status->split(u'\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        return {.kind = WorkCheck::Kind::uncommitted, .changed = int(lines.size())};
    return {.kind = publishHasCommits(handoff, output) ? WorkCheck::Kind::ready : WorkCheck::Kind::noCommits};
}

QString AgentHandoff::Published::text() const
{
    switch (kind) {
    case Kind::offBranch:
        return QStringLiteral("offBranch(") + branch.value_or(QStringLiteral("nil")) + u')';
    case Kind::failed:
        return QStringLiteral("failed(") + message + u')';
    case Kind::nothingYet:
        return QStringLiteral("nothingYet");
    case Kind::upToDate:
        return QStringLiteral("upToDate");
    case Kind::pushed:
        return QStringLiteral("pushed");
    }
    return {};
}

AgentHandoff::Published AgentHandoff::publish(const Handoff& handoff, const QString& worktree,
                                              const QStringList& tokens, std::stop_token stop)
{
    const auto git = worktreeGit(worktree);
    if (!git)
        return {.kind = Published::Kind::failed, .message = git.error()};
    const GitOutput& output = *git;
    if (const std::optional<QString> current = worktreeBranch(output); current != handoff.branch)
        return {.kind = Published::Kind::offBranch, .branch = current};
    if (!publishHasCommits(handoff, output))
        return {.kind = Published::Kind::nothingYet};

    const std::optional<QString> head = output({QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    if (head && head == output({QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
                                QStringLiteral("refs/remotes/origin/") + handoff.branch}))
        return {.kind = Published::Kind::upToDate};

    if (std::optional<QString> problem = GitBranches::push(handoff.branch, worktree, tokens, stop))
        return {.kind = Published::Kind::failed, .message = std::move(*problem)};
    return {.kind = Published::Kind::pushed};
}

QSet<QString>& AgentHandoff::openingBranches()
{
    static QSet<QString> branches;
    return branches;
}

QString AgentHandoff::pullRequestBody(const Handoff& handoff, const QString& agentName,
                                      const std::optional<QString>& summary)
{
    const QString attribution = QStringLiteral("Work on \u201C") + handoff.title + QStringLiteral("\u201D, done by ") +
                                agentName + QStringLiteral(" in Tavrin on a branch of its own.");
    QStringList paragraphs;
    if (summary && !summary->isEmpty())
        paragraphs << *summary << attribution;
    else
        paragraphs << attribution
                   << QStringLiteral("A draft while the work goes on; it is marked ready when it is handed in for review.");
    if (handoff.issue && !handoff.issue->isEmpty())
        paragraphs << QStringLiteral("Closes ") + *handoff.issue;
    return paragraphs.join(QStringLiteral("\n\n"));
}
