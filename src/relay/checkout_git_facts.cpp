/*
 * Gathers a checkout's git facts in one pass: the repository object gives the branches and origin,
 * while separate helpers called on the folder give the last commit line and the count of changes.
 */
#include "relay/checkout_git_facts.h"

#include "git/git_branches.h"
#include "git/git_command.h"
#include "git/git_repository.h"

namespace MacLink {

namespace {

using namespace std::chrono_literals;

qint64 uncommittedFiles(const QString& folder)
{
    // With -z each entry ends in a NUL and paths come unquoted, so names holding spaces or line
    // breaks stay whole.
    const auto status = GitCommand::run(
        {.arguments = {QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("-z")},
         .folder = folder,
         .limit = 30s});
    // A run that fails reads the same as no changes.
    if (!status || status->status != 0)
        return 0;
    qint64 count = 0;
    const QStringList entries = status->stdout.split(QChar(0), Qt::SkipEmptyParts);
    for (qsizetype at = 0; at < entries.size(); ++at) {
        ++count;
        // A rename or copy names where it came from in the next entry.
        if (entries[at].startsWith(u'R') || entries[at].startsWith(u'C'))
            ++at;
    }
    return count;
}

} // namespace

CheckoutGitFacts CheckoutGitFacts::read(const QString& folder)
{
    CheckoutGitFacts facts;
    const auto repository = GitRepository::open(folder);
    if (!repository)
        return facts;
    facts.branch = (*repository)->currentBranch();
    // A failed lookup and a missing default branch both come out as absent.
    facts.defaultBranch = (*repository)->defaultBranch().value_or(std::nullopt);
    if (const std::optional<QString> url = (*repository)->remoteURL(QStringLiteral("origin")))
        facts.origin = GitRepository::remotePath(*url);
    facts.subject = GitBranches::lastCommitLine(folder).trimmed();
    facts.uncommitted = uncommittedFiles(folder);
    return facts;
}

} // namespace MacLink
