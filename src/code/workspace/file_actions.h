#pragma once

#include "platform/file_descriptor.h"

#include <QByteArray>
#include <QString>

#include <expected>

// File-system steps of the file tree's commands, on the items of a checkout.
// Paths are relative to the checkout and "/"-separated. One that is absolute,
// holds NUL, an empty piece, "." or "..", reaches into ".git", or passes
// through a link on its way (even one that leads back into the checkout) is
// refused as leading out of the checkout: the steps never follow a link.
namespace FileActions {

// An item of a checkout: the folder that holds it, opened without following
// a link on the way, and its own name there, for steps relative to it.
struct Place {
    FileDescriptor folder;
    QByteArray name;
};

// Whether a folder missing on the way is made or counts as the item missing.
enum class Missing { make, refuse };

// Why an item could not be reached, with the sentence that says so.
struct Unreached {
    enum class Why {
        // The path is refused above, or a link stands on its way.
        leadsOut,
        // A folder on the way is not there.
        missing,
        // The system refused a step.
        system,
    };
    Why why;
    QString message;
};

// The item at `path`, relative to `checkout`, reached by the rules above.
// The item itself need not exist, nor be a folder or a file.
std::expected<Place, Unreached> reach(const QString& checkout, const QString& path, Missing missing);

// "“name” isn't there any more."
QString missingText(const QString& name);

// Makes the folder at `folder` and every missing folder above it; one that
// is there already is no failure.
std::expected<void, QString> makeFolders(const QByteArray& folder);

// Whether a typed name may reach into folders with "/".
enum class Subfolders { allowed, refused };

// The typed name trimmed of white space at both ends, or why it cannot name
// an item: nothing left, a "/" at either end, a NUL or ":", or a piece that
// is empty, ".", ".." or ".git" in any case; without subfolders, any "/".
std::expected<QString, QString> checkName(const QString& name, Subfolders subfolders);

// Makes an empty file, or a folder, named `name` (which may reach into new
// folders) in `folder` (relative to `checkout`, empty for its top), with any
// missing folders above it; never over an existing item. Gives the new
// item's relative path, or the reason it failed.
std::expected<QString, QString> newFile(const QString& name, const QString& folder, const QString& checkout);
std::expected<QString, QString> newFolder(const QString& name, const QString& folder, const QString& checkout);

// Gives the item at `path` the single name `name` in its own folder, never
// over another item, and answers its new relative path (`path` itself for
// its current name), or the reason it failed. A change of letter case alone
// is allowed where the disk takes both for one name.
std::expected<QString, QString> rename(const QString& path, const QString& name, const QString& checkout);

// The item at `file` is there: reachable, or a symbolic link (also one that
// leads nowhere).
bool exists(const QString& file);

// The item at `path` is there and may be acted on; else why not.
std::expected<void, QString> checkPath(const QString& path, const QString& checkout);

// Copies the item at `path` (relative to `checkout`) beside itself as
// "stem copy.ext", or "stem copy N.ext" with N from 2 when that is taken; a
// copy suffix the stem already has is dropped first, and a folder's whole
// name is its stem. Folders are copied with
// everything in them, links as links, files with their mode. Gives the copy's
// path, or the reason it failed.
std::expected<QString, QString> duplicate(const QString& path, const QString& checkout);

} // namespace FileActions
