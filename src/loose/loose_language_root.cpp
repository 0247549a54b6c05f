/*
 * Takes folder, key, path and name from the checkout that FileRequest finds for the resolved file,
 * or from the file's parent folder when it finds none.
 */
#include "loose/loose_language_root.h"

#include "code/workspace/language_trust_key.h"
#include "code/workspace/file_request.h"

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

LooseLanguageRoot LooseLanguageRoot::forFile(const QString& file)
{
    const QString resolved = resolvedPath(file);
    if (const std::optional<FileRequest> request = FileRequest::forFile(resolved)) {
        const QString checkout = request->checkout.toLocalFile();
        const QString repository = request->repository.toLocalFile();
        // With no key for the checkout, the repository's own path serves as the key.
        return {checkout, LanguageTrustKey::forRepository(checkout).value_or(repository), request->path,
                QFileInfo(repository).fileName()};
    }
    const QFileInfo info(resolved);
    // Outside a checkout, /a/b/c.txt gives folder and key /a/b, path c.txt and name b.
    const QString folder = info.path();
    return {folder, folder, info.fileName(), QFileInfo(folder).fileName()};
}
