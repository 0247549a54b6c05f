#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// One file's part of a patch of several files, as git writes them: the tests
// cut a real git diff into the per-file patches a forge sends.
struct PatchFile {
    // What the file's part holds: hunks of text; a binary change, which git
    // names but does not show as text; or nothing beyond its header, as for a
    // rename or mode change without edits, or an empty file added.
    enum class Content { text, binary, none };

    QString oldPath;
    QString newPath;
    Content content = Content::none;
    // The file's hunks, from its first hunk header on: the same text a forge
    // sends as one file's patch, for DiffHunk::parse.
    QString diff;

    // Splits a patch at its "diff --git" lines; a patch without them is one
    // file named by its "---" and "+++" lines. Never fails: what precedes the
    // first file and header lines it does not know are skipped.
    static QList<PatchFile> split(QStringView patch);

    friend bool operator==(const PatchFile&, const PatchFile&) = default;
};
