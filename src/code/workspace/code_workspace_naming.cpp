/*
 * Holds at most one name field at a time, for a new file, a new folder or a rename. Starting puts
 * a Naming with a fresh id into m_naming, and committing turns the typed text into a change on
 * disk through FileActions. Each step goes through setNaming, which signals only when the value
 * differs.
 */
#include "code/workspace/code_workspace.h"

#include "code/workspace/file_actions.h"

namespace {

// The folder holding the item at `path`.
QString namingFolder(const QString& path)
{
    // "src/ui/a.cpp" gives "src/ui"; a top-level "a.cpp" gives an empty string, the checkout's
    // root.
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        parts.removeLast();
    return parts.join(u'/');
}

} // namespace

void CodeWorkspace::setNaming(const std::optional<Naming>& naming)
{
    if (naming == m_naming)
        return;
    m_naming = naming;
    Q_EMIT namingChanged();
}

void CodeWorkspace::startNaming(Naming::Kind kind, const QString& path, bool isFolder)
{
    const QString folder = isFolder ? path : namingFolder(path);
    revealFolder(folder);
    setNaming(Naming{QUuid::createUuid(), kind, folder, std::nullopt, kind == Naming::Kind::folder, std::nullopt});
}

void CodeWorkspace::startRename(const QString& path, bool isFolder)
{
    setNaming(Naming{QUuid::createUuid(), Naming::Kind::rename, namingFolder(path), path, isFolder, std::nullopt});
}

void CodeWorkspace::cancelNaming(const QUuid& id)
{
    // A late cancel that carries the id of an earlier field must not close the one open now.
    if (m_naming && m_naming->id == id)
        setNaming(std::nullopt);
}

void CodeWorkspace::commitNaming(const QString& text, NamingEnd end, const std::optional<QUuid>& id)
{
    if (!m_naming || (id && *id != m_naming->id) || !m_checkout)
        return;
    // A copy, because setNaming(std::nullopt) empties m_naming while the folder and path are still
    // needed below.
    const Naming naming = *m_naming;
    const QString name = text.trimmed();
    if (name.isEmpty()) {
        setNaming(std::nullopt);
        return;
    }
    std::expected<QString, QString> done;
    switch (naming.kind) {
    case Naming::Kind::file:
        done = FileActions::newFile(name, naming.folder, *m_checkout);
        if (done) {
            setNaming(std::nullopt);
            noteAdded(*done, false);
            open(*done, TabKind::kept);
            // The new file is there to be typed into.
            if (OpenFile* made = m_openTabs.selectedTab())
                made->editor().focus();
        }
        break;
    case Naming::Kind::folder:
        done = FileActions::newFolder(name, naming.folder, *m_checkout);
        if (done) {
            setNaming(std::nullopt);
            noteAdded(*done, true);
        }
        break;
    case Naming::Kind::rename:
        // An unchanged name ends the field without touching the disk. For "src/a.cpp" the last
        // slash is at 3, so the name starts at 4; without a slash, -1 + 1 takes the whole path.
        if (!naming.path || name == naming.path->sliced(naming.path->lastIndexOf(u'/') + 1)) {
            setNaming(std::nullopt);
            return;
        }
        done = FileActions::rename(*naming.path, name, *m_checkout);
        if (done) {
            setNaming(std::nullopt);
            noteMoved(*naming.path, *done);
        }
        break;
    }
    if (done)
        return;
    // Once the field was left there is nowhere to show the problem beside it, so it goes to the
    // notice. Otherwise the field stays, with the same id.
    if (end == NamingEnd::left) {
        setNaming(std::nullopt);
        setNotice(done.error());
        return;
    }
    Naming kept = naming;
    kept.problem = done.error();
    setNaming(kept);
}
