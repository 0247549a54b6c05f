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

// Inflates a zlib stream whole, its header and Adler-32 checksum checked, so
// damaged bytes fail rather than read as other content. Bytes after the
// stream are left alone (a pack entry's stream is followed by the next
// entry). With an expected size, a stream that inflates to any other size is
// damaged too.
std::expected<QByteArray, GitError> inflate(QByteArrayView compressed,
                                            std::optional<std::int64_t> expectedSize = std::nullopt);

// What `inflate` gives, with how many bytes of `compressed` the stream took.
struct Inflated {
    QByteArray bytes;
    std::int64_t read = 0;
};
std::expected<Inflated, GitError> inflateCounting(QByteArrayView compressed,
                                                  std::optional<std::int64_t> expectedSize = std::nullopt);

// Splits an inflated loose object ("kind size\0content") into kind and content.
// `id` names the object in errors.
std::expected<GitObject, GitError> parse(QByteArrayView inflated, const ObjectID& id);

} // namespace LooseObject
