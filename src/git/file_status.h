#pragma once

// A file's state in a working-tree scan, relative to the base commit.
enum class FileStatus { unchanged, modified, added, deleted, renamed, ignored };
