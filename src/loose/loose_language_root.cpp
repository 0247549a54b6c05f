#include "loose/loose_language_root.h"

#include "code/workspace/language_trust_key.h"
#include "git/git_repository.h"

#include <QDir>
#include <QFileInfo>

namespace {

// `file` with its links resolved where it exists, else made absolute and clean.
QString resolvedPath(const QString& file)
{
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

} // namespace

std::optional<LooseLanguageRoot::Checkout> LooseLanguageRoot::checkoutOf(const QString& file)
{
    const QString resolved = resolvedPath(file);
    if (resolved.split(u'/').contains(QStringLiteral(".git")))
        return std::nullopt;
    QDir folder = QFileInfo(resolved).dir();
    while (true) {
        if (QFileInfo::exists(folder.filePath(QStringLiteral(".git")))) {
            const auto repository = GitRepository::open(folder.path());
            if (!repository)
                return std::nullopt;
            const QFileInfo common(QDir::cleanPath((*repository)->commonDir()));
            if (common.fileName() != QStringLiteral(".git"))
                return std::nullopt;
            return Checkout{folder.path(), resolvedPath(common.path())};
        }
        if (folder.isRoot() || !folder.cdUp())
            return std::nullopt;
    }
}

LooseLanguageRoot LooseLanguageRoot::forFile(const QString& file)
{
    const QString resolved = resolvedPath(file);
    if (const std::optional<Checkout> checkout = checkoutOf(resolved)) {
        return {checkout->folder, LanguageTrustKey::forRepository(checkout->folder).value_or(checkout->repository),
                QDir(checkout->folder).relativeFilePath(resolved), QFileInfo(checkout->repository).fileName()};
    }
    const QFileInfo info(resolved);
    const QString folder = info.path();
    return {folder, folder, info.fileName(), QFileInfo(folder).fileName()};
}
