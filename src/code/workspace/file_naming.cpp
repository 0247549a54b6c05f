/*
 * Runs the life of one inline name field, from opening through commit to closing. The running
 * field is held in m_naming, and each change to it goes through setNaming, which tells listeners.
 * A commit hands the typed name to FileActions; success closes the field before the tree's
 * follower hears of the new or moved item, while failure either reopens the field with its problem
 * or becomes a notice.
 */
#include "code/workspace/file_naming.h"

#include "code/workspace/file_actions.h"
#include "code/workspace/item_follow.h"
#include "code/workspace/path_rule.h"
#include "code/workspace/repository_checkouts.h"
#include "code/workspace/tree_folders.h"
#include "code/workspace/workspace_messages.h"

namespace {

// The folder holding the item at `path`.
QString namingFolder(const QString& path)
{
    // "src/a/b.txt" gives "src/a"; a bare "b.txt" gives an empty string, the checkout's top.
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        parts.removeLast();
    return parts.join(u'/');
}

} // namespace

FileNaming::FileNaming(const RepositoryCheckouts& checkouts, TreeFolders& folders, ItemFollow& follow,
                       WorkspaceMessages& messages, QObject* parent)
    : QObject(parent), m_checkouts(checkouts), m_folders(folders), m_follow(follow), m_messages(messages)
{}

void FileNaming::setNaming(const std::optional<Naming>& naming)
{
    // Each start has a fresh id, so this only swallows true repeats, such as the same problem
    // after a second Return.
    if (naming == m_naming)
        return;
    m_naming = naming;
    Q_EMIT namingChanged();
}

void FileNaming::startNaming(Naming::Kind kind, const QString& path, ItemKind at)
{
    const QString folder = at == ItemKind::folder ? path : namingFolder(path);
    m_folders.revealFolder(folder);
    setNaming(Naming{QUuid::createUuid(), kind, folder, std::nullopt,
                     kind == Naming::Kind::folder ? ItemKind::folder : ItemKind::file, std::nullopt});
}

void FileNaming::startRename(const QString& path, ItemKind item)
{
    setNaming(Naming{QUuid::createUuid(), Naming::Kind::rename, namingFolder(path), path, item, std::nullopt});
}

void FileNaming::cancelNaming(const QUuid& id)
{
    if (m_naming && m_naming->id == id)
        setNaming(std::nullopt);
}

void FileNaming::commitNaming(const QString& text, NamingEnd end, const std::optional<QUuid>& id)
{
    const std::optional<QString>& checkout = m_checkouts.checkout();
    if (!m_naming || (id && *id != m_naming->id) || !checkout)
        return;
    // A copy, because setNaming overwrites m_naming while the path and folder are still needed
    // below.
    const Naming naming = *m_naming;
    const QString name = text.trimmed();
    if (name.isEmpty()) {
        setNaming(std::nullopt);
        return;
    }
    std::expected<QString, QString> done;
    switch (naming.kind) {
    case Naming::Kind::file:
        done = FileActions::newFile(name, naming.folder, *checkout);
        if (done) {
            setNaming(std::nullopt);
            m_follow.noteAdded(*done, ItemKind::file);
            Q_EMIT fileMade(*done);
        }
        break;
    case Naming::Kind::folder:
        done = FileActions::newFolder(name, naming.folder, *checkout);
        if (done) {
            setNaming(std::nullopt);
            m_follow.noteAdded(*done, ItemKind::folder);
        }
        break;
    case Naming::Kind::rename:
        // For "src/a.txt" the slash is at 3, so the name starts at 4; without a slash lastIndexOf
        // gives -1 and the slice starts at 0. Case counts here, so a change of case alone goes on
        // to the rename.
        if (!naming.path || name == naming.path->sliced(naming.path->lastIndexOf(u'/') + 1)) {
            setNaming(std::nullopt);
            return;
        }
        done = FileActions::rename(*naming.path, name, *checkout);
        if (done) {
            setNaming(std::nullopt);
            m_follow.noteMoved(*naming.path, *done);
        }
        break;
    }
    if (done)
        return;
    if (end == NamingEnd::left) {
        setNaming(std::nullopt);
        m_messages.setNotice(done.error());
        return;
    }
    // Keeps the id, so the next commit from the same field still matches.
    Naming kept = naming;
    kept.problem = done.error();
    setNaming(kept);
}

void FileNaming::itemRemoving(const QString& path)
{
    // A rename is tested by its item's path, a new item by its folder: removing "src" ends both a
    // rename of "src/a.txt" and a new file in "src".
    if (m_naming && PathRule::isAtOrUnder(m_naming->path.value_or(m_naming->folder), path))
        setNaming(std::nullopt);
}

#include "moc_file_naming.cpp"
