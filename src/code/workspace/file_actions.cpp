/*
 * Makes, renames, duplicates and checks items of a checkout, returning a relative path or a
 * sentence to show the user. reach splits a path with relativePieces and walks its parents with
 * openFolder; the resulting Place pairs the open parent folder with the bytes of the last name,
 * and the final system call acts on that pair. The Place must therefore stay alive until the call
 * is done. makeFolders and exists are apart from this: they take whole disk paths and look them up
 * in the ordinary way.
 */
#include "code/workspace/file_actions.h"

#include "code/workspace/file_path.h"
#include "platform/file_descriptor.h"

#include <QRegularExpression>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

// Every step acts relative to a descriptor of the checkout's folder and walks
// the folders below it one name at a time without following links, so a
// link in the checkout, or one swapped in while a step runs, never takes a
// step out of it; and nothing made, moved or copied lands over an existing
// item.

namespace {

// Takes the error as a number instead of reading errno, so a caller can save it before a cleanup
// call changes it.
QString actionFailure(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString quoted(const QString& name)
{
    return u'“' + FilePath::shown(name) + u'”';
}

QString badNameText(const QString& name)
{
    return quoted(name) + QStringLiteral(" can't be used as a name.");
}

QString takenText(const QString& name)
{
    return QStringLiteral("There's already something named ") + quoted(name) + QStringLiteral(" here.");
}

QString outsideText(const QString& path)
{
    return quoted(path) + QStringLiteral(" leads out of the checkout or through a link.");
}

QString lastComponent(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the slice starts at 0 and the whole path comes
    // back.
    return path.sliced(path.lastIndexOf(u'/') + 1);
}

// `name` in `folder`, both relative to the checkout.
QString joinedPath(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? name : folder + u'/' + name;
}

// Looks at the name itself, not at what it points to. False also covers a missing item and a
// failed look, so callers use it to explain a failure, not to prove that a name is free.
bool isLink(int folder, const QByteArray& name)
{
    struct stat info {};
    return ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// A link that points nowhere still exists here, so its name counts as taken.
bool existsAt(int folder, const QByteArray& name)
{
    struct stat info {};
    return ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

using FileActions::Missing;
using FileActions::Place;
using FileActions::Unreached;

Unreached leadsOut(const QString& path)
{
    return {Unreached::Why::leadsOut, outsideText(path)};
}

Unreached systemFailure(int error)
{
    return {Unreached::Why::system, actionFailure(error)};
}

// The pieces of a relative path, refused when it is absolute or holds NUL,
// an empty piece, "." or ".." or a ".git" of any case: such a path reaches
// out of the checkout or into git's own files.
std::expected<QStringList, Unreached> relativePieces(const QString& path)
{
    // An empty path gives no pieces and no refusal; reach has to turn it away itself, as there is
    // no last name to act on.
    if (path.isEmpty())
        return QStringList();
    // Empty pieces are kept, so one test catches several forms: "/etc/x" gives "", "etc", "x",
    // while "a//b" and "a/" each hold an empty piece as well.
    const QStringList pieces = path.split(u'/');
    const bool refused = path.contains(QChar(0)) || std::ranges::any_of(pieces, [](const QString& piece) {
                             return piece.isEmpty() || piece == u"." || piece == u".." ||
                                    piece.compare(u".git", Qt::CaseInsensitive) == 0;
                         });
    if (refused)
        return std::unexpected(leadsOut(path));
    return pieces;
}

// Opens the folder `pieces` name below `root` one piece at a time, never
// through a link; `shownPath` names the whole path in a refusal.
std::expected<FileDescriptor, Unreached> openFolder(int root, const QStringList& pieces, const QString& shownPath,
                                                  Missing missing)
{
    // A duplicate of the root, because the loop replaces its descriptor at each step while the
    // caller keeps its own. With no pieces the duplicate is the result, so an item at the top of
    // the checkout needs no special case.
    FileDescriptor current(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (!current.isOpen())
        return std::unexpected(systemFailure(errno));
    for (const QString& piece : pieces) {
        const QByteArray name = FilePath::bytes(piece);
        const auto step = [&] {
            return FileDescriptor(
                ::openat(current.get(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        };
        FileDescriptor next = step();
        if (!next.isOpen() && errno == ENOENT && missing == Missing::make) {
            // EEXIST means another process made the name in between. That is no failure: the
            // second open decides whether it is a folder that may be entered.
            if (::mkdirat(current.get(), name.constData(), 0777) != 0 && errno != EEXIST)
                return std::unexpected(systemFailure(errno));
            next = step();
        }
        if (!next.isOpen()) {
            // Saved at once, since isLink makes a system call that may overwrite errno.
            const int error = errno;
            // With O_DIRECTORY and O_NOFOLLOW a link fails much as a plain file does, so the error
            // alone can't tell them apart. The extra look picks the right sentence for a link.
            if (isLink(current.get(), name))
                return std::unexpected(leadsOut(shownPath));
            if (error == ENOENT)
                return std::unexpected(Unreached{Unreached::Why::missing,
                                                 FileActions::missingText(FilePath::shown(lastComponent(shownPath)))});
            return std::unexpected(systemFailure(error));
        }
        // The next name is looked up in the folder just opened, so renaming a parent meanwhile
        // doesn't change where the walk stands.
        current = std::move(next);
    }
    return current;
}

// The checkout's folder itself; it may be reached through a link.
std::expected<FileDescriptor, Unreached> openCheckout(const QString& checkout)
{
    // O_PATH needs no read permission on the folder and gives a descriptor that serves as a base
    // for the calls ending in "at", not for reading or listing.
    FileDescriptor root(::open(FilePath::bytes(checkout).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!root.isOpen())
        return std::unexpected(systemFailure(errno));
    return root;
}

// `FileActions::reach` for the steps here, whose failures are sentences.
std::expected<Place, QString> reachForStep(const QString& checkout, const QString& path, Missing missing)
{
    auto place = FileActions::reach(checkout, path, missing);
    // Only the sentence goes on; a caller that must know why a place wasn't reached calls reach
    // directly.
    if (!place)
        return std::unexpected(place.error().message);
    return std::move(*place);
}

std::expected<void, QString> copyFile(int from, int toFolder, const QByteArray& name, mode_t mode)
{
    // O_EXCL fails if the name exists, even as a link. So the unlinkat below can only meet a file
    // this call made, not one that was there before.
    FileDescriptor to(::openat(toFolder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!to.isOpen())
        return std::unexpected(actionFailure(errno));
    char buffer[65536];
    int error = 0;
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        // A signal interrupted the read before any data came; the same read is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        // write may take less than it is given. If 65536 bytes were read and the first write takes
        // 40000, the next starts at offset 40000 with the remaining 25536. An interrupted write
        // changes nothing and is repeated.
        for (ssize_t written = 0; written < got && !error;) {
            const ssize_t step = ::write(to.get(), buffer + written, size_t(got - written));
            if (step < 0 && errno != EINTR)
                error = errno;
            else if (step > 0)
                written += step;
        }
        if (error)
            break;
    }
    // A copy cut short is removed, so that it can't be taken for a whole file; the error was saved
    // before unlinkat could change errno.
    if (error) {
        ::unlinkat(toFolder, name.constData(), 0);
        return std::unexpected(actionFailure(error));
    }
    return {};
}

// Copies the item `name` of `fromFolder` to the new name `copy` in
// `toFolder`; links are copied as links and never followed, and nothing is
// written over an existing item.
std::expected<void, QString> copyItem(int fromFolder, const QByteArray& name, int toFolder, const QByteArray& copy)
{
    struct stat info {};
    if (::fstatat(fromFolder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::unexpected(actionFailure(errno));
    if (S_ISLNK(info.st_mode)) {
        // Some file systems report a size of 0 for links, so PATH_MAX serves as the buffer then.
        QByteArray link(info.st_size > 0 ? info.st_size : PATH_MAX, '\0');
        const ssize_t length = ::readlinkat(fromFolder, name.constData(), link.data(), size_t(link.size()));
        if (length < 0)
            return std::unexpected(actionFailure(errno));
        // readlinkat writes no terminating NUL. Cutting the array to the returned length ends the
        // string there, as symlinkat needs.
        link.truncate(length);
        if (::symlinkat(link.constData(), toFolder, copy.constData()) != 0)
            return std::unexpected(actionFailure(errno));
        return {};
    }
    if (S_ISDIR(info.st_mode)) {
        // Opened for reading, unlike the O_PATH folders elsewhere, because its entries are to be
        // listed.
        const int opened = ::openat(fromFolder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (opened < 0)
            return std::unexpected(actionFailure(errno));
        DIR* listing = ::fdopendir(opened);
        // fdopendir takes over the descriptor only when it succeeds. On failure it must be closed
        // here; on success closedir closes it along with the listing.
        if (!listing) {
            const int error = errno;
            ::close(opened);
            return std::unexpected(actionFailure(error));
        }
        std::expected<void, QString> result;
        if (::mkdirat(toFolder, copy.constData(), info.st_mode & 07777) != 0)
            result = std::unexpected(actionFailure(errno));
        FileDescriptor target(result ? ::openat(toFolder, copy.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                 : -1);
        // The test of result keeps the error from mkdirat; without it, the -1 descriptor would
        // replace that error with a later errno.
        if (result && !target.isOpen())
            result = std::unexpected(actionFailure(errno));
        // The first entry that fails ends the loop, and its error becomes the result of the whole
        // folder.
        while (result) {
            const dirent* entry = ::readdir(listing);
            if (!entry)
                break;
            const QByteArray each(entry->d_name);
            // Skipping these two is what ends the recursion: "." would copy the folder into itself
            // and ".." would climb out of it.
            if (each != "." && each != "..")
                result = copyItem(::dirfd(listing), each, target.get(), each);
        }
        ::closedir(listing);
        return result;
    }
    // Pipes, sockets and devices are refused before the open, since opening a pipe for reading can
    // wait for a writer without end. One of them inside a folder fails that folder's copy.
    if (!S_ISREG(info.st_mode))
        return std::unexpected(actionFailure(EINVAL));
    const FileDescriptor from(::openat(fromFolder, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!from.isOpen())
        return std::unexpected(actionFailure(errno));
    return copyFile(from.get(), toFolder, copy, info.st_mode & 07777);
}

// Two names are one item when device and inode both agree; an inode number alone is unique only
// within its file system. rename uses this for a change of case.
bool sameItem(int folder, const QByteArray& one, const QByteArray& other)
{
    struct stat first {}, second {};
    return ::fstatat(folder, one.constData(), &first, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstatat(folder, other.constData(), &second, AT_SYMLINK_NOFOLLOW) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Steps shared by a new file and a new folder: the checked name, its
// relative path, nothing there yet, and the folders above it made.
std::expected<std::pair<QString, Place>, QString> prepareNewItem(const QString& name, const QString& folder,
                                                                 const QString& checkout)
{
    const auto checked = FileActions::checkName(name, FileActions::Subfolders::allowed);
    if (!checked)
        return std::unexpected(checked.error());
    // Made from the trimmed name. With folder "src" and name " a/b.txt " the path is
    // "src/a/b.txt", and the Place returned holds the open folder "src/a" and the name "b.txt".
    const QString path = joinedPath(folder, *checked);
    // Folders that are not there yet are made only once the item itself is
    // known to be free.
    if (auto existing = reachForStep(checkout, path, Missing::refuse); existing && existsAt(existing->folder.get(), existing->name))
        return std::unexpected(takenText(lastComponent(path)));
    // A failed first reach isn't reported there, as a missing parent is normal for a new item; a
    // path that leads out fails again here and is reported now.
    auto place = reachForStep(checkout, path, Missing::make);
    if (!place)
        return std::unexpected(place.error());
    return std::pair{path, std::move(*place)};
}

} // namespace

// Works from the top down by recursion. For "/a/b/c" with only "/a" present, the calls for
// "/a/b/c" and "/a/b" wait until the one for "/a" finds it there, then "b" and "c" are made in
// turn.
std::expected<void, QString> FileActions::makeFolders(const QByteArray& folder)
{
    struct stat info {};
    if (folder.isEmpty() || ::stat(folder.constData(), &info) == 0)
        return {};
    const qsizetype slash = folder.lastIndexOf('/');
    // A slash at position 0 belongs to the root and one at -1 means a single relative name;
    // neither has a parent to make.
    if (slash > 0) {
        if (auto made = makeFolders(folder.first(slash)); !made)
            return made;
    }
    // EEXIST is accepted, since another process may have made the folder after the look above.
    if (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST)
        return std::unexpected(actionFailure(errno));
    return {};
}

// Returns the name trimmed, and callers must use that result instead of what was typed.
// "docs/a.md" passes for a new item, where subfolders are allowed, and is refused for a rename,
// which stays in its folder.
std::expected<QString, QString> FileActions::checkName(const QString& name, Subfolders subfolders)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::unexpected(QStringLiteral("Type a name."));
    if (trimmed.startsWith(u'/') || trimmed.endsWith(u'/') || trimmed.contains(QChar(0)) || trimmed.contains(u':'))
        return std::unexpected(badNameText(trimmed));
    const QStringList pieces = trimmed.split(u'/');
    if (subfolders == Subfolders::refused && pieces.size() > 1)
        return std::unexpected(badNameText(trimmed));
    for (const QString& piece : pieces) {
        if (piece.isEmpty() || piece == u"." || piece == u".." || piece.compare(u".git", Qt::CaseInsensitive) == 0)
            return std::unexpected(badNameText(trimmed));
    }
    return trimmed;
}

std::expected<QString, QString> FileActions::newFile(const QString& name, const QString& folder,
                                                     const QString& checkout)
{
    auto prepared = prepareNewItem(name, folder, checkout);
    if (!prepared)
        return std::unexpected(prepared.error());
    const auto& [path, place] = *prepared;
    // O_EXCL settles the race left after prepareNewItem's look: if the name was taken meanwhile,
    // the open fails and nothing is emptied. The mode 0666 is narrowed by the process's umask.
    const FileDescriptor made(
        ::openat(place.folder.get(), place.name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!made.isOpen()) {
        if (errno == EEXIST)
            return std::unexpected(takenText(lastComponent(path)));
        return std::unexpected(actionFailure(errno));
    }
    return path;
}

std::expected<QString, QString> FileActions::newFolder(const QString& name, const QString& folder,
                                                       const QString& checkout)
{
    auto prepared = prepareNewItem(name, folder, checkout);
    if (!prepared)
        return std::unexpected(prepared.error());
    const auto& [path, place] = *prepared;
    if (::mkdirat(place.folder.get(), place.name.constData(), 0777) != 0)
        return std::unexpected(actionFailure(errno));
    return path;
}

std::expected<QString, QString> FileActions::rename(const QString& path, const QString& name,
                                                    const QString& checkout)
{
    const QString old = lastComponent(path);
    const auto place = reachForStep(checkout, path, Missing::refuse);
    if (!place)
        return std::unexpected(place.error());
    const int folder = place->folder.get();
    // Looked at before the new name is checked, so for an item that is gone the user reads that,
    // not a complaint about the name.
    if (!existsAt(folder, place->name))
        return std::unexpected(missingText(FilePath::shown(old)));
    const auto checked = checkName(name, Subfolders::refused);
    if (!checked)
        return checked;
    // An unchanged name counts as success and doesn't touch the disk.
    if (*checked == old)
        return path;
    const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
    // Only the last piece changes: "docs/a.md" renamed to "b.md" gives "docs/b.md". reach has
    // accepted the path, so there is at least one piece and the count can't go below zero.
    const QString renamed = joinedPath(pieces.first(pieces.size() - 1).join(u'/'), *checked);
    const QByteArray from = place->name;
    const QByteArray to = FilePath::bytes(*checked);
    const bool caseOnly = checked->compare(old, Qt::CaseInsensitive) == 0;
    // Never over another item, even one that appears meanwhile. Where the
    // disk takes both cases for one name, the item in the way of a change of
    // case is the item itself; on any other disk that name is free or taken
    // like any other.
    if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
        return renamed;
    // Kept in a variable because the looks below make system calls of their own, and because a
    // successful second try sets it to 0.
    int error = errno;
    // On a disk that ignores case, "Readme" to "README" finds itself in the way and gets EEXIST.
    // Only when both names are the same item does the plain rename run.
    if (error == EEXIST && caseOnly && sameItem(folder, from, to))
        error = ::renameat(folder, from.constData(), folder, to.constData()) == 0 ? 0 : errno;
    else if (error == EINVAL && !existsAt(folder, to))
        // A file system without the no-replace move: the look just before is
        // all there is.
        error = ::renameat(folder, from.constData(), folder, to.constData()) == 0 ? 0 : errno;
    // The remaining EINVAL with the new name present comes from a file system without the
    // no-replace move, where the plain rename was held back because the name is taken.
    if (error == EEXIST || error == ENOTEMPTY || (error == EINVAL && existsAt(folder, to)))
        return std::unexpected(takenText(*checked));
    if (error != 0)
        return std::unexpected(actionFailure(error));
    return renamed;
}

std::expected<Place, Unreached> FileActions::reach(const QString& checkout, const QString& path, Missing missing)
{
    const auto pieces = relativePieces(path);
    if (!pieces)
        return std::unexpected(pieces.error());
    if (pieces->isEmpty())
        return std::unexpected(leadsOut(path));
    const auto root = openCheckout(checkout);
    if (!root)
        return std::unexpected(root.error());
    // Every piece but the last is walked, so the item itself may be missing, or be a link; callers
    // look at it through the returned name.
    auto folder = openFolder(root->get(), pieces->first(pieces->size() - 1), path, missing);
    if (!folder)
        return std::unexpected(folder.error());
    return Place{std::move(*folder), FilePath::bytes(pieces->last())};
}

QString FileActions::missingText(const QString& name)
{
    return u'“' + name + QStringLiteral("” isn't there any more.");
}

// lstat doesn't follow a link in the last place, so one that points nowhere still exists.
bool FileActions::exists(const QString& file)
{
    struct stat info {};
    return ::lstat(FilePath::bytes(file).constData(), &info) == 0;
}

// Fails when the path leads out of the checkout, passes through a link or names nothing.
// CodeWorkspace::moveToTrash calls it before it hands over the whole path.
std::expected<void, QString> FileActions::checkPath(const QString& path, const QString& checkout)
{
    const auto place = reachForStep(checkout, path, Missing::refuse);
    if (!place)
        return std::unexpected(place.error());
    if (!existsAt(place->folder.get(), place->name))
        return std::unexpected(missingText(FilePath::shown(lastComponent(path))));
    return {};
}

std::expected<QString, QString> FileActions::duplicate(const QString& path, const QString& checkout)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    // Keeps its trailing slash, so the result can be joined directly; it is empty for an item at
    // the top of the checkout.
    const QString folder = slash < 0 ? QString() : path.first(slash + 1);
    const QString name = path.sliced(slash + 1);
    const auto place = reachForStep(checkout, path, Missing::refuse);
    if (!place)
        return std::unexpected(place.error());
    const int parent = place->folder.get();
    struct stat info {};
    if (::fstatat(parent, place->name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::unexpected(missingText(FilePath::shown(name)));
    // A folder's name has no extension, and a leading dot starts a name.
    const qsizetype dot = S_ISDIR(info.st_mode) ? -1 : name.lastIndexOf(u'.');
    // Only the last dot counts: "a.tar.gz" becomes "a.tar copy.gz". For ".env" the dot is at 0, so
    // there is no extension and the copy is ".env copy".
    const QString extension = dot > 0 ? name.sliced(dot) : QString();
    QString stem = dot > 0 ? name.first(dot) : name;
    static const QRegularExpression copySuffix(QStringLiteral(" copy( \\d+)?$"));
    // An old suffix goes first so that suffixes don't pile up. With "notes copy.txt" present,
    // duplicating "notes copy 2.txt" gives the stem "notes", finds numbers 1 and 2 taken and makes
    // "notes copy 3.txt".
    stem.remove(copySuffix);
    for (int number = 1;; ++number) {
        const QString copyName =
            stem + QStringLiteral(" copy") + (number == 1 ? QString() : u' ' + QString::number(number)) + extension;
        const QByteArray copy = FilePath::bytes(copyName);
        if (existsAt(parent, copy))
            continue;
        // A name taken after the look above makes the copy fail, as it never writes over an item;
        // the loop doesn't try another number then.
        if (auto copied = copyItem(parent, place->name, parent, copy); !copied)
            return std::unexpected(copied.error());
        return folder + copyName;
    }
}
