#include "relay/offered_checkouts.h"

#include "code/workspace/code_repo_link.h"
#include "platform/file_name_bytes.h"
#include "platform/home_shortened.h"
#include "git/git_repository.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace MacLink {

namespace {

// The folder a link reaches: its bookmark names the path here, else its path.
std::optional<QString> linkFolder(const CodeRepoLink& link)
{
    for (const QString& candidate : {FileNameBytes::text(link.bookmark), link.path})
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
    return std::nullopt;
}

} // namespace

QList<Checkout> offeredCheckouts(const Defaults& defaults)
{
    QList<Checkout> offered;
    QSet<QString> listed;
    for (const CodeRepoLink& link :
         CodeRepoLink::decodeList(defaults.dataValue(DefaultsKeys::codeRepos).value_or(QByteArray()))) {
        const auto folder = linkFolder(link);
        if (!folder)
            continue;
        const auto repository = GitRepository::open(*folder);
        if (!repository)
            continue;
        const auto origin = (*repository)->remoteURL(QStringLiteral("origin"));
        const std::optional<QString> slug = origin ? GitRepository::remotePath(*origin) : std::nullopt;
        const std::optional<QString> defaultBranch = (*repository)->defaultBranch().value_or(std::nullopt);
        for (const GitRepository::Worktree& worktree : (*repository)->worktrees()) {
            const QString path = QDir::cleanPath(worktree.path);
            if (listed.contains(path))
                continue;
            listed.insert(path);
            offered.append({.id = path,
                            .name = link.name,
                            .branch = worktree.branch,
                            .slug = slug,
                            .place = homeShortened(path),
                            .isMain = worktree.isMain,
                            .onDefault = worktree.branch && worktree.branch == defaultBranch});
        }
    }
    return offered;
}

} // namespace MacLink
