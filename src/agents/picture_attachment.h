#pragma once

#include "agents/claude_stream.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Whether an attached file goes to the agent as a picture, and the bytes that
// go. The file's first bytes decide what it is, whatever its name; PNG, JPEG, GIF and WebP pictures
// small enough go as they are, anything else that decodes is shrunk to
// `longestSide` and sent as JPEG. No file is read past what a message can
// carry: a larger one is decoded from the disk, never held whole.
namespace PictureAttachment {

inline constexpr qint64 sentAsIs = 3'500'000;
inline constexpr int longestSide = 2000;
inline constexpr int jpegQuality = 85;
// How much of a file's start is read to tell what it holds.
inline constexpr qint64 contentHead = 4096;

// The picture in the file at `path`; nothing when it is none, cannot be read
// or does not decode. Reads the disk: call it on the pool.
std::optional<AgentPicture> read(const QString& path);

// Reads every attachment on the pool and hands them, in order, to `done` on
// `owner`'s thread.
void readAll(QObject* owner, const QStringList& paths, std::function<void(QList<AgentAttachment>)> done);

} // namespace PictureAttachment
