/*
 * Turns questions and orders about branches into git runs and git's answers into plain values. The
 * public functions look up the git program first and give their own form of failure when there is
 * none; refNames and countCommits get the program from their caller instead, so one lookup serves
 * several runs. Reading functions answer a failed run with an empty list, an empty text or
 * nothing, while switching and deleting build a sentence to show. refSignature alone reads the
 * repository's folders directly, which makes it cheap enough to compare before asking git for a
 * new list.
 */
#include "git/git_branches.h"

#include "git/git_command.h"
#include "git/git_output_text.h"
#include "git/git_ref_name.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

using namespace std::chrono_literals;

namespace GitBranches {

namespace {

// A decimal count: an optional sign, then digits only, within range.
std::optional<qint64> decimal(const QString& text)
{
    // The sign is cut off for the check only; the number is read from the whole text, so "-3"
    // gives -3.
    const QStringView digits = text.startsWith(u'+') || text.startsWith(u'-') ? QStringView(text).sliced(1) : text;
    // toLongLong by itself would also take white space around the number. An empty text or a lone
    // sign has no digits and gives nothing.
    if (digits.isEmpty() || !std::ranges::all_of(digits, [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 count = text.toLongLong(&ok);
    return ok ? std::optional(count) : std::nullopt;
}

// Appends to `paths`, so several folders can share one list; a folder that doesn't exist adds
// nothing. Links are listed like files, even those to folders, and are not followed, so a link
// back to a parent can't make the walk endless.
void collectFiles(const QString& folder, QStringList& paths)
{
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        if (!entries.fileInfo().isDir() || entries.fileInfo().isSymLink())
            paths.append(entries.filePath());
    }
}

QString refusal(const QString& leadIn, const QString& branch)
{
    return leadIn + branch + QStringLiteral(": ") + GitRefName::invalidBranchReason();
}

} // namespace

List list(const QString& checkout)
{
    const auto git = GitCommand::locate();
    if (!git)
        return {};
    // A failed run looks the same as no refs: if only the local query fails, all of origin's
    // branches land in `remoteOnly`.
    List result{.local = refNames(QStringLiteral("refs/heads"), *git, checkout), .remoteOnly = {}};
    for (const QString& name : refNames(QStringLiteral("refs/remotes/origin"), *git, checkout)) {
        // origin/HEAD only points at origin's default branch. Its short form is "origin/HEAD" or
        // just "origin", and neither is a branch to offer.
        if (name == u"origin/HEAD" || name == u"origin")
            continue;
        // Drops the seven characters of "origin/", so "origin/fix/a" becomes "fix/a". The minimum
        // keeps the cut within a shorter name.
        const QString branch = name.sliced(std::min<qsizetype>(7, name.size()));
        if (!result.local.contains(branch))
            result.remoteOnly.append(branch);
    }
    return result;
}

QStringList refNames(const QString& prefix, const QString& git, const QString& folder)
{
    // The sorting is git's, and callers keep its order. After --end-of-options a prefix beginning
    // with a dash is still a pattern and not an option.
    const auto output = gitValue(GitCommand::run(
        {.arguments = {QStringLiteral("for-each-ref"), QStringLiteral("--sort=-committerdate"),
                       QStringLiteral("--format=%(refname:short)"), QStringLiteral("--end-of-options"), prefix},
         .folder = folder,
         .limit = 10s,
         .program = git}));
    if (!output)
        return {};
    // git ends each name with a line end; skipping empty parts keeps a last empty name out of the
    // list.
    return output->split(u'\n', Qt::SkipEmptyParts);
}

QString refSignature(const QString& commonDir)
{
    const QDir common(commonDir);
    QStringList paths;
    // Only the paths of loose refs go in, not the commits they hold, so a new commit on a branch
    // that is already loose leaves this part unchanged.
    collectFiles(common.filePath(QStringLiteral("refs/heads")), paths);
    collectFiles(common.filePath(QStringLiteral("refs/remotes/origin")), paths);
    // A directory walk has no promised order. Unsorted, the same refs could give two different
    // texts.
    std::ranges::sort(paths);

    const QFileInfo packed(common.filePath(QStringLiteral("packed-refs")));
    const bool readable = packed.exists();
    // -1 marks a missing packed-refs, which keeps it distinct from an empty file of size 0.
    const qint64 size = readable ? packed.size() : -1;
    const double modified = readable ? packed.lastModified().toMSecsSinceEpoch() / 1000.0 : 0.0;
    // Seventeen significant digits write a double without loss, so two times a millisecond apart
    // stay different in the text.
    return paths.join(u'\n') + QStringLiteral("\npacked-refs ") + QString::number(size) + u' ' +
           QString::number(modified, 'g', 17);
}

void fetch(const QString& checkout)
{
    const auto git = GitCommand::locate();
    if (!git)
        return;
    // Without a remote of that name git would take "origin" for a path and
    // fetch from whatever folder of the checkout bears the name.
    const auto remote = GitCommand::run(
        {.arguments = {QStringLiteral("config"), QStringLiteral("--get"), QStringLiteral("remote.origin.url")},
         .folder = checkout,
         .limit = 10s,
         .program = *git});
    // "git config --get" ends with a non-zero status when the key isn't set, which counts as a
    // failure here and ends the fetch.
    if (!GitCommand::result(remote).succeeded)
        return;
    GitCommand::run({.arguments = {QStringLiteral("fetch"), QStringLiteral("--prune"), QStringLiteral("--quiet"),
                                   QStringLiteral("origin")},
                     .folder = checkout,
                     .limit = 30s,
                     .program = *git});
}

std::optional<QString> switchTo(const QString& branch, Creating creating, const QString& checkout)
{
    const auto git = GitCommand::locate();
    if (!git)
        return GitCommand::missingMessage(QStringLiteral("."));
    const QString leadIn = QStringLiteral("Couldn't switch to ");
    // Checked before any run, so a malformed name gets the reason from GitRefName and never
    // reaches git's command line.
    if (!GitRefName::isValidBranch(branch))
        return refusal(leadIn, branch);

    QStringList arguments{QStringLiteral("switch")};
    // After -c the name is that option's value. For an existing branch it stands alone, and
    // --end-of-options keeps git from reading it as an option.
    if (creating == Creating::yes)
        arguments << QStringLiteral("-c") << branch;
    else
        arguments << QStringLiteral("--end-of-options") << branch;
    const auto output = GitCommand::run({.arguments = arguments, .folder = checkout, .limit = 60s, .program = *git});
    // Two kinds of failure: here git didn't run to its end (not started, out of time), below it
    // ended and refused with a non-zero status.
    if (!output)
        return leadIn + branch + QStringLiteral(": ") + output.error().message();
    if (output->status == 0)
        return std::nullopt;
    const QString lines = gitLastLines(output->stderr, GitHints::drop);
    if (lines.isEmpty())
        return QStringLiteral("git switch failed.");
    return leadIn + branch + QStringLiteral(": ") + lines;
}

Deletion deleteBranch(const QString& branch, Force force, const QString& checkout)
{
    const auto git = GitCommand::locate();
    if (!git)
        return Deletion::failed(GitCommand::missingMessage(QStringLiteral(".")));
    const QString leadIn = QStringLiteral("Couldn't delete ");
    if (!GitRefName::isValidBranch(branch))
        return Deletion::failed(refusal(leadIn, branch));

    const auto output = GitCommand::run(
        {.arguments = {QStringLiteral("branch"), force == Force::yes ? QStringLiteral("-D") : QStringLiteral("-d"),
                       QStringLiteral("--"), branch},
         .folder = checkout,
         .limit = 10s,
         .program = *git});
    if (!output)
        return Deletion::failed(leadIn + branch + QStringLiteral(": ") + output.error().message());
    if (output->status == 0)
        return Deletion::deleted();
    // Other refusals end with a failing status too, so git's wording tells this one apart. The
    // caller can then offer a second call with Force::yes; a forced delete never ends as unmerged.
    if (force == Force::no && output->stderr.contains(u"not fully merged"))
        return Deletion::unmerged();
    const QString lines = gitLastLines(output->stderr, GitHints::drop);
    if (lines.isEmpty())
        return Deletion::failed(QStringLiteral("git branch -d failed."));
    return Deletion::failed(leadIn + branch + QStringLiteral(": ") + lines);
}

std::optional<qint64> commitsAhead(const QString& branch, const QString& folder, const QString& base)
{
    const auto git = GitCommand::locate();
    if (!git)
        return std::nullopt;
    // Tests whether there is a count, not whether it is above zero: 0 commits beyond `base` is an
    // answer and is returned. Only a failed count, such as for a base git doesn't know, leads to
    // origin's copy.
    if (const auto count = countCommits(base, *git, folder, branch))
        return count;
    return countCommits(QStringLiteral("refs/remotes/origin/") + branch, *git, folder, branch);
}

std::optional<qint64> countCommits(const QString& base, const QString& git, const QString& folder,
                                   const QString& branch)
{
    if (!GitRefName::isValidBranch(branch))
        return std::nullopt;
    // With base "main" and branch "topic" the range is "main..refs/heads/topic": commits reachable
    // from topic but not from main. The full ref name keeps a tag called "topic" from being taken
    // for the branch.
    const auto output = gitValue(GitCommand::run(
        {.arguments = {QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("--end-of-options"),
                       base + QStringLiteral("..refs/heads/") + branch},
         .folder = folder,
         .limit = 10s,
         .program = git}));
    return output ? decimal(*output) : std::nullopt;
}

QString lastCommitLine(const QString& folder)
{
    const auto git = GitCommand::locate();
    if (!git)
        return {};
    return gitValue(GitCommand::run(
                        {.arguments = {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")},
                         .folder = folder,
                         .limit = 10s,
                         .program = *git}))
        .value_or(QString());
}

} // namespace GitBranches
