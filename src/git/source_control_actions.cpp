#include "git/source_control.h"

#include "git/git_ref_name.h"

#include "platform/file_name_bytes.h"
#include "platform/trash.h"

#include <QDir>
#include <QSet>

using namespace std::chrono_literals;

namespace {

// Time limits, by how long git may reasonably need.
constexpr auto quickLimit = 30s;
constexpr auto fetchLimit = 60s;
constexpr auto mergeLimit = 120s;
// A pull or a push, which may wait on the network.
constexpr auto syncLimit = 180s;
constexpr auto commitLimit = 300s;

GitCommand::Result git(const QStringList& arguments, const QString& checkout, std::chrono::milliseconds limit,
                       std::stop_token stop = {})
{
    return GitCommand::result(
        GitCommand::run({.arguments = arguments, .folder = checkout, .limit = limit, .stop = std::move(stop)}));
}

QStringList withPaths(QStringList arguments, const QStringList& paths)
{
    arguments.append(QStringLiteral("--"));
    arguments += paths;
    return arguments;
}

// How a "-z" listing names its files: each entry whole, or after a tab (as
// "ls-files -u" does, behind the mode, id and stage).
enum class ListedNames { whole, afterTab };

// The files a "-z" listing names, each once.
std::expected<QSet<QString>, GitCommand::Result> listedNames(const QStringList& arguments, const QString& checkout,
                                                             ListedNames shape)
{
    const auto output = GitCommand::run({.arguments = arguments,
                                         .folder = checkout,
                                         .limit = quickLimit,
                                         .decoding = Tools::RunOptions::Decoding::fileNames});
    if (!output || output->status != 0)
        return std::unexpected(GitCommand::result(output));
    QSet<QString> names;
    for (const QStringView entry : QStringView(output->stdout).split(u'\0', Qt::SkipEmptyParts)) {
        const qsizetype tab = shape == ListedNames::afterTab ? entry.indexOf(u'\t') : -1;
        names.insert(entry.mid(tab + 1).toString());
    }
    return names;
}

} // namespace

GitCommand::Result SourceControl::discard(const QList<GitChange>& changes, const QString& checkout)
{
    std::optional<QString> trashProblem;
    QStringList tracked;
    for (const GitChange& change : changes) {
        if (change.kind.value != GitChange::Kind::Case::untracked) {
            tracked.append(change.path);
            continue;
        }
        // Untracked files have nothing to restore from; the Trash keeps them
        // recoverable. A later failure replaces an earlier one.
        if (const auto moved = Trash::move(QDir(checkout).filePath(change.path)); !moved)
            trashProblem =
                QStringLiteral("Couldn't move %1 to the Trash: %2").arg(change.path, moved.error().message());
    }
    if (!tracked.isEmpty()) {
        const auto restored =
            git(withPaths({QStringLiteral("restore"), QStringLiteral("--worktree")}, tracked), checkout, quickLimit);
        if (!restored.succeeded)
            return restored;
    }
    return trashProblem ? GitCommand::Result::failure(*trashProblem) : GitCommand::Result::success();
}

GitCommand::Result SourceControl::stage(const QStringList& paths, const QString& checkout)
{
    return git(withPaths({QStringLiteral("add")}, paths), checkout, quickLimit);
}

GitCommand::Result SourceControl::stageChanges(const QStringList& paths, const QString& checkout)
{
    // A file still in conflict is staged only by marking it resolved, which
    // asks about the markers left in it; swept in with every other change it
    // would be marked resolved, markers and all.
    const auto conflicted = listedNames({QStringLiteral("ls-files"), QStringLiteral("-u"), QStringLiteral("-z")},
                                        checkout, ListedNames::afterTab);
    if (!conflicted)
        return conflicted.error();
    const QStringList all{QStringLiteral("add"), QStringLiteral("-A")};
    if (conflicted->isEmpty())
        return git(paths.isEmpty() ? all : withPaths(all, paths), checkout, quickLimit);
    const auto changed =
        listedNames(withPaths({QStringLiteral("ls-files"), QStringLiteral("-z"), QStringLiteral("-m"),
                               QStringLiteral("-d"), QStringLiteral("-o"), QStringLiteral("--exclude-standard")},
                              paths),
                    checkout, ListedNames::whole);
    if (!changed)
        return changed.error();
    QByteArray names;
    for (const QString& name : *changed) {
        if (!conflicted->contains(name))
            names += FileNameBytes::bytes(name) + '\0';
    }
    if (names.isEmpty())
        return GitCommand::Result::success();
    // As many names as there are changes: on standard input, never too long
    // for a command line.
    return GitCommand::result(GitCommand::run(
        {.arguments = all + QStringList{QStringLiteral("--pathspec-from-file=-"), QStringLiteral("--pathspec-file-nul")},
         .folder = checkout,
         .limit = quickLimit,
         .input = names}));
}

GitCommand::Result SourceControl::unstageAll(GitState::Head head, const QString& checkout)
{
    return git(head == GitState::Head::unborn
                   ? QStringList{QStringLiteral("rm"), QStringLiteral("--cached"), QStringLiteral("-r"),
                                 QStringLiteral("-q"), QStringLiteral(".")}
                   : QStringList{QStringLiteral("reset"), QStringLiteral("-q")},
               checkout, quickLimit);
}

GitCommand::Result SourceControl::takeSide(Side side, const QString& path, const QString& checkout)
{
    const QString which = side == Side::current ? QStringLiteral("--ours") : QStringLiteral("--theirs");
    return git(withPaths({QStringLiteral("checkout"), which}, {path}), checkout, quickLimit);
}

GitCommand::Result SourceControl::unstage(const QStringList& paths, GitState::Head head, const QString& checkout)
{
    // Before the first commit there is no HEAD to restore the index from.
    const QStringList command =
        head == GitState::Head::unborn
            ? QStringList{QStringLiteral("rm"), QStringLiteral("--cached"), QStringLiteral("-r"), QStringLiteral("-q")}
            : QStringList{QStringLiteral("restore"), QStringLiteral("--staged")};
    return git(withPaths(command, paths), checkout, quickLimit);
}

GitCommand::Result SourceControl::commit(const QString& message, Scope scope, const QString& checkout)
{
    if (scope == Scope::everything) {
        const auto staged = stageChanges({}, checkout);
        if (!staged.succeeded)
            return staged;
    }
    return git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), message}, checkout, commitLimit);
}

GitCommand::Result SourceControl::abort(GitOperation::Kind kind, const QString& checkout)
{
    // A bisect ends by going back to where it started.
    if (kind == GitOperation::Kind::bisect)
        return git({GitOperation::text(kind), QStringLiteral("reset")}, checkout, fetchLimit);
    return git({GitOperation::text(kind), QStringLiteral("--abort")}, checkout, fetchLimit);
}

GitCommand::Result SourceControl::continueOperation(GitOperation::Kind kind, const QString& checkout)
{
    // A merge is finished by committing; the environment keeps the editor shut.
    if (kind == GitOperation::Kind::merge)
        return git({QStringLiteral("commit"), QStringLiteral("--no-edit")}, checkout, commitLimit);
    return git({GitOperation::text(kind), QStringLiteral("--continue")}, checkout, commitLimit);
}

GitCommand::Result SourceControl::pull(const QString& checkout, std::stop_token stop)
{
    const auto setting = GitCommand::run(
        {.arguments = {QStringLiteral("config"), QStringLiteral("--get"), QStringLiteral("pull.rebase")},
         .folder = checkout,
         .limit = quickLimit});
    QStringList arguments{QStringLiteral("pull"), QStringLiteral("--no-edit")};
    // Without a setting of its own git would refuse to choose between merge
    // and rebase for diverged branches; a configured setting is left to decide.
    if (!setting || setting->stdout.trimmed().isEmpty())
        arguments.append(QStringLiteral("--no-rebase"));
    return git(arguments, checkout, syncLimit, std::move(stop));
}

GitCommand::Result SourceControl::mergeOrigin(const QString& branch, const QString& checkout, std::stop_token stop)
{
    if (!GitRefName::isValidBranch(branch))
        return GitCommand::Result::failure(QStringLiteral("Couldn't merge origin's ") + branch + QStringLiteral(": ") +
                                           GitRefName::invalidBranchReason());
    const auto fetched =
        git({QStringLiteral("fetch"), QStringLiteral("--end-of-options"), QStringLiteral("origin"), branch}, checkout,
            fetchLimit, stop);
    if (!fetched.succeeded)
        return fetched;
    // Stopped after the fetch, no merge starts; a merge under way is left to
    // end, since stopping it could leave the checkout half merged.
    if (stop.stop_requested())
        return GitCommand::Result::failure(GitError::stopped(QStringLiteral("git merge")).message());
    const auto merged =
        GitCommand::run({.arguments = {QStringLiteral("merge"), QStringLiteral("--no-edit"),
                                       QStringLiteral("--end-of-options"), QStringLiteral("origin/") + branch},
                         .folder = checkout,
                         .limit = mergeLimit});
    // Stopping on conflicts is the expected end: the status read that follows
    // shows the conflicts and the merge under way.
    if (merged && merged->status != 0 && merged->stdout.contains(QStringLiteral("CONFLICT")))
        return GitCommand::Result::success();
    return GitCommand::result(merged);
}

GitCommand::Result SourceControl::push(const QString& checkout, std::stop_token stop)
{
    return git({QStringLiteral("push")}, checkout, syncLimit, std::move(stop));
}

GitCommand::Result SourceControl::fetch(const QString& checkout, std::stop_token stop)
{
    return git({QStringLiteral("fetch"), QStringLiteral("--prune"), QStringLiteral("origin")}, checkout, fetchLimit,
               std::move(stop));
}
