#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// A file's state in a working-tree scan, relative to the base commit.
enum class FileStatus { unchanged, modified, added, deleted, renamed, ignored };

// The status as records that leave the process write it: "unchanged",
// "modified", "added", "deleted", "renamed" or "ignored".
QString rawString(FileStatus status);
// Exactly one of those texts, letter case included; nothing for any other.
std::optional<FileStatus> fileStatusFrom(QStringView raw);

size_t qHash(FileStatus status, size_t seed = 0);
