#include "code/workspace/agent_publish.h"

#include "git/git_branches.h"
#include "git/git_command.h"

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

} // namespace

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
    const std::optional<QString> git = GitCommand::locate();
    if (!git)
        return {.kind = Published::Kind::failed, .message = GitCommand::missingMessage(QStringLiteral("."))};
    const auto output = [&](const QStringList& arguments) { return publishGitOutput(arguments, *git, worktree); };

    const std::optional<QString> current =
        output({QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("HEAD")});
    if (!current || *current != handoff.branch)
        return {.kind = Published::Kind::offBranch, .branch = current};

    // Origin's copy of the base when it has one: the agent's commits are what
    // goes beyond what origin already shows.
    const bool originHasBase = output({QStringLiteral("rev-parse"), QStringLiteral("--verify"),
                                       QStringLiteral("--quiet"), QStringLiteral("refs/remotes/origin/") + handoff.base})
                                   .has_value();
    const QString base = originHasBase ? QStringLiteral("origin/") + handoff.base : handoff.base;
    bool counted = false;
    const std::optional<QString> count = output({QStringLiteral("rev-list"), QStringLiteral("--count"),
                                                 QStringLiteral("--end-of-options"), base + QStringLiteral("..HEAD")});
    if (!count || count->toLongLong(&counted) <= 0 || !counted)
        return {.kind = Published::Kind::nothingYet};

    const std::optional<QString> head = output({QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    if (head && head == output({QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
                                QStringLiteral("refs/remotes/origin/") + handoff.branch}))
        return {.kind = Published::Kind::upToDate};

    if (std::optional<QString> problem = GitBranches::push(handoff.branch, worktree, tokens, stop))
        return {.kind = Published::Kind::failed, .message = std::move(*problem)};
    return {.kind = Published::Kind::pushed};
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
