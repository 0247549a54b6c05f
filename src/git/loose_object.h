#pragma once

#include "git/git_error.h"
#include "git/git_object.h"
#include "git/object_id.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <expected>
#include <optional>

// Reading git's zlib-compressed objects: the inflation shared by loose files
// and pack entries, and the header of a loose object.
namespace LooseObject {

// Inflates a zlib stream. The two-byte zlib header is skipped unchecked and the
// Adler-32 trailer is not required. With an expected size, decoding stops as
// soon as that many bytes are out, so a pack entry reads only its own stream.
std::expected<QByteArray, GitError> inflate(QByteArrayView compressed,
                                            std::optional<std::int64_t> expectedSize = std::nullopt);

// Splits an inflated loose object ("kind size\0content") into kind and content.
// `id` names the object in error texts.
std::expected<GitObject, GitError> parse(QByteArrayView inflated, const ObjectID& id);

} // namespace LooseObject
