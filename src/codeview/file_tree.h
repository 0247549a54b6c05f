#pragma once

#include "git/code_file.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Turns a checkout's flat list of files into the rows of its file tree:
// folders before files at each level, both in a file manager's order, open
// folders followed by their contents, and runs of folders that hold nothing
// but one folder folded into one row ("src/app/views"). Pure: it keeps
// nothing between calls and never reads the disk.
namespace FileTree {

struct Row {
    // "dir:" and the folder's path for a folder; the file's path as given.
    QString id;
    int depth = 0;
    // What the row shows: a name, or a folded chain joined by "/".
    QString name;
    // The folder the row stands for (the last of a chain); files have none.
    std::optional<QString> folder;
    std::optional<CodeFile> file;

    friend bool operator==(const Row&, const Row&) = default;
};

// The rows of `files`, with the `folders` listed even when no file is in
// them. `isOpen` is asked only of the folders whose rows are made.
QList<Row> rows(const QList<CodeFile>& files, const QStringList& folders,
                const std::function<bool(const QString& folder)>& isOpen);

} // namespace FileTree
