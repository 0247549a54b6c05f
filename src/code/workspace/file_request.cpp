/*
 * Resolves a file's links, then climbs its folders to the nearest checkout and builds the request
 * from there. The resolved path serves both the climb and the final slice, so the request names
 * the real file and not a link to it.
 */
#include "code/workspace/file_request.h"

#include "git/git_repository.h"

#include <QDir>
#include <QFileInfo>

namespace {

// `path` with its links resolved and "." and ".." gone; for a missing item,
// its folder resolved and its name kept.
QString resolvedFilePath(const QString& path)
{
    const QFileInfo info(path);
    // Qt gives an empty canonical path for an item that does not exist, so a missing file goes on
    // to the folder lookup below.
    if (const QString canonical = info.canonicalFilePath(); !canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName());
}

} // namespace

std::optional<FileRequest> FileRequest::forFile(const QString& file)
{
    const QString resolved = resolvedFilePath(file);
    if (resolved.split(u'/').contains(QStringLiteral(".git")))
        return std::nullopt;
    for (QDir folder = QFileInfo(resolved).dir(); !folder.isRoot(); folder.cdUp()) {
        if (!QFileInfo::exists(folder.filePath(QStringLiteral(".git"))))
            continue;
        const auto repository = GitRepository::open(folder.path());
        if (!repository)
            return std::nullopt;
        // A linked worktree shares its common git folder with the main working tree, so the folder
        // around it is the repository.
        const QFileInfo common(QDir::cleanPath((*repository)->commonDir()));
        if (common.fileName() != QStringLiteral(".git"))
            return std::nullopt;
        // With the checkout at /w/app, the file /w/app/src/a.cpp gets the path src/a.cpp; the
        // added 1 drops the slash.
        return FileRequest{.file = QUrl::fromLocalFile(resolved),
                           .checkout = QUrl::fromLocalFile(folder.path()),
                           .repository = QUrl::fromLocalFile(resolvedFilePath(common.path())),
                           .path = resolved.sliced(folder.path().size() + 1)};
    }
    return std::nullopt;
}
