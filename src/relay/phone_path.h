#pragma once

#include "relay/link_error.h"

#include "code/workspace/file_actions.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <optional>

// Paths from the phone, relative to a checkout with "/" between pieces, pass
// the file tree's own guard: nothing absolute, no empty piece, ".", ".." or
// ".git", no NUL, and no link anywhere on the way, not even one that leads
// back into the checkout. Every folder and the file itself are opened one
// name at a time without following a link, so a link swapped in meanwhile
// cannot take a step outside either.
namespace MacLink::PhonePath {

// "Tavrin won't open `path` for the phone."
LinkError refusal(const QString& path);
// What the phone is told when `path` could not be reached: the refusal above
// for a path that leads out, else the sentence of what went wrong.
LinkError refusal(const FileActions::Unreached& unreached, const QString& path);

// The item `path` names in `checkout`, which need not exist, by the file
// tree's rules; an item that is itself a link is refused as well, as the
// phone never acts on what a link leads to nor on the link in its place.
std::expected<FileActions::Place, FileActions::Unreached> reachItem(const QString& path, const QString& checkout,
                                                                    FileActions::Missing missing);
// `reachItem`, refused as the phone is told; with `FileActions::Missing::make`
// the folders above the item are made.
std::expected<FileActions::Place, LinkError> resolve(const QString& path, const QString& checkout,
                                                     FileActions::Missing missing);

// Why an item's bytes were not read.
struct ReadFailure {
    enum class Why {
        // A link, a folder or anything else that is no regular file.
        notAFile,
        // The system refused; `error` says why.
        system,
    };
    Why why;
    int error = 0;

    // The system's sentence for `error`.
    QString message() const;
};

// The bytes of the regular file at `place`, opened without following a link;
// none, unread, when it holds more than `limit` bytes.
std::expected<std::optional<QByteArray>, ReadFailure> read(const FileActions::Place& place, qint64 limit);

// SHA-256 of the bytes as 64 lower-case hex digits: what the phone sends
// back to say which version of a file it edited.
QString hash(const QByteArray& bytes);

} // namespace MacLink::PhonePath
