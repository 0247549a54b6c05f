// The file tree's actions, asked for from the phone.

#include "relay/phone_files.h"

#include "relay/phone_path.h"

#include "code/workspace/code_workspace.h"
#include "platform/log.h"
#include "platform/trash.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace MacLink {

namespace {

// The guard alone, for a path that need not be there yet.
std::expected<void, LinkError> guardOnly(const QString& path, const QString& checkout)
{
    const auto place = PhonePath::reachItem(path, checkout, FileActions::Missing::refuse);
    if (!place && place.error().why != FileActions::Unreached::Why::missing)
        return std::unexpected(PhonePath::refusal(place.error(), path));
    return {};
}

std::expected<QString, LinkError> actionDone(std::expected<QString, QString> done)
{
    if (!done)
        return std::unexpected(LinkError(LinkError::Kind::refused, done.error()));
    return *done;
}

ItemKind kindAt(const QString& checkout, const QString& path)
{
    const auto place = PhonePath::reachItem(path, checkout, FileActions::Missing::refuse);
    struct stat info {};
    const bool folder = place &&
                        ::fstatat(place->folder.get(), place->name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISDIR(info.st_mode);
    return folder ? ItemKind::folder : ItemKind::file;
}

} // namespace

std::expected<FileActionDone, LinkError> PhoneFiles::fileAction(const Checkout& checkout,
                                                                const FileActionRequest& request)
{
    using Action = FileActionRequest::Action;
    const auto refused = [](const QString& text) { return std::unexpected(LinkError(LinkError::Kind::refused, text)); };
    if (!request.path.isEmpty())
        if (const auto guarded = guardOnly(request.path, checkout.id); !guarded)
            return std::unexpected(guarded.error());
    const QString name = request.name.value_or(QString()).trimmed();
    const QList<CodeWorkspace*> showing = workspacesOn(checkout);
    std::expected<QString, LinkError> produced;
    switch (request.action) {
    case Action::duplicate:
        if (request.path.isEmpty())
            return refused(QStringLiteral("Name a file or folder to copy."));
        produced = actionDone(FileActions::duplicate(request.path, checkout.id));
        if (produced) {
            const ItemKind kind = kindAt(checkout.id, *produced);
            for (CodeWorkspace* workspace : showing)
                workspace->noteAdded(*produced, kind, request.path);
        }
        break;
    case Action::rename:
        if (request.path.isEmpty())
            return refused(QStringLiteral("Name a file or folder to rename."));
        produced = actionDone(FileActions::rename(request.path, name, checkout.id));
        if (produced)
            for (CodeWorkspace* workspace : showing)
                workspace->noteMoved(request.path, *produced);
        break;
    case Action::trash: {
        if (request.path.isEmpty())
            return refused(QStringLiteral("Name a file or folder to move to the Trash."));
        const QString target = checkout.id + u'/' + request.path;
        if (!FileActions::exists(target))
            return refused(FileActions::missingText(request.path.sliced(request.path.lastIndexOf(u'/') + 1)));
        if (const auto moved = Trash::move(target); !moved)
            return refused(moved.error().message());
        produced = request.path;
        for (CodeWorkspace* workspace : showing)
            workspace->noteRemoved(request.path, CodeWorkspace::DirtyTabs::close);
        break;
    }
    case Action::newFile:
    case Action::newFolder: {
        if (!name.isEmpty())
            if (const auto guarded = guardOnly(request.path.isEmpty() ? name : request.path + u'/' + name, checkout.id);
                !guarded)
                return std::unexpected(guarded.error());
        const bool folder = request.action == Action::newFolder;
        produced = actionDone(folder ? FileActions::newFolder(name, request.path, checkout.id)
                                     : FileActions::newFile(name, request.path, checkout.id));
        if (produced)
            for (CodeWorkspace* workspace : showing)
                workspace->noteAdded(*produced, folder ? ItemKind::folder : ItemKind::file);
        break;
    }
    }
    if (!produced)
        return std::unexpected(produced.error());
    // The next read or search lists the checkout again.
    m_scanned.remove(checkout.id);
    qCInfo(lcRelay, "Relay %s %s", qUtf8Printable(enumName(request.action)), qUtf8Printable(*produced));
    return FileActionDone{*produced};
}

} // namespace MacLink
