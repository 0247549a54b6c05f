#pragma once

#include "code/workspace/line_endings.h"
#include "code/workspace/text_encoding.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <optional>

// Writing a user's file back as it was read: in its line breaks and encoding,
// whole or not at all, keeping its mode and owner. Callers resolve links
// first, so a link stays and the file it leads to is written.
namespace TextFile {

struct Encoded {
    QByteArray bytes;
    // The breaks the bytes have, for the next time the text is written.
    LineEndings lineEndings;
};

// `text` (with "\n" line breaks) in `lineEndings` and `encoding`; nothing when
// the encoding has no form for some character of it.
std::optional<Encoded> encode(const QString& text, const LineEndings& lineEndings, TextEncoding encoding);

// Replaces the file at `target` whole or not at all: the bytes go to a new file
// beside it, which takes the old file's mode and owner and then its name.
// Missing folders above it are made; a new file gets the mode the process's
// umask gives. Fails with the system's description.
std::expected<void, QString> write(const QByteArray& target, const QByteArray& bytes);

} // namespace TextFile
