#pragma once

#include "agentapi/records/attachment_read_dto.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Poppler {
class Page;
}

// Reads a task's attachment for an agent: a picture as it goes to an agent, a
// PDF's text or, for a scan, its first pages as pictures, a text file's text,
// or a note that points to the file. A file is read only as far as a reply
// can carry it, so a huge attachment never sits in memory whole. Reads the
// disk and touches nothing of the bench: run it on the pool.
namespace AttachmentReader {

// The most characters of text a reply carries.
inline constexpr qsizetype textCharacters = 200'000;
// The most bytes of a file, or UTF-16 units of a PDF's text, read for it: room
// for the characters above even where each takes many bytes.
inline constexpr qint64 textBytes = 8 * 1024 * 1024;
// The pages of a scan sent as pictures.
inline constexpr int scanPages = 4;

// A file's text and whether the file goes on past what was read.
struct FileText {
    QString text;
    bool cut = false;
};

// The text of the file at `path`: none when its name says it is something
// other than text, it cannot be read, a zero byte stands in its first 8192
// bytes or what was read is not UTF-8.
std::optional<FileText> fileText(const QString& path);

// The page as a JPEG at most 1600 points on its longer side (at most twice
// its size); none when it has no area or does not render.
std::optional<QByteArray> pageJPEG(const Poppler::Page& page);

// `heading` (task, name, path, bytes) with what the file at `source` holds.
AgentAPI::AttachmentReadDTO read(AgentAPI::AttachmentReadDTO heading, const QString& source);

} // namespace AttachmentReader
