/*
 * Checks FileTree::rows, which turns a flat list of changed files and made folders into the rows
 * of a tree. Each case gives paths, the open folders and the rows expected, in order. The test
 * builds the files, answers the tree's question whether a folder is open, and compares the result
 * as text. It also records which folders were asked about, so a case pins both what is shown and
 * how much of the tree is looked into.
 */
#include "codeview/file_tree.h"

#include "support/case_name.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct FileTreeCase {
    std::string name;
    QStringList files;
    // Folders to show even if no file lies in them. An empty path or a lone slash adds no row, and
    // a folder that a file already implies is not doubled.
    QStringList folders;
    // Paths of open folders, in full and as folded: the chain a/b/c is opened by "a/b/c". A folder
    // not named here is closed, and an open one under a closed parent stays hidden.
    QSet<QString> open;
    // Each row as "depth name id".
    QStringList rows;
};

// A row as its case writes it; a folder row's folder is its id's path, a file
// row carries the file it was given.
QString written(const FileTree::Row& row)
{
    // The two are equal when both are set or neither is. Such a row yields a message in place of
    // its text, so the comparison fails and says why.
    if (row.folder.has_value() == row.file.has_value())
        return u"one of folder and file expected"_s;
    // The prefix keeps folder ids apart from file ids, which are bare paths: folder "a/b" has the
    // id "dir:a/b".
    if (row.folder && u"dir:"_s + *row.folder != row.id)
        return u"folder "_s + *row.folder + u" under id "_s + row.id;
    if (row.file && row.file->path != row.id)
        return u"file "_s + row.file->path + u" under id "_s + row.id;
    return QString::number(row.depth) + u' ' + row.name + u' ' + row.id;
}

class FileTreeRows : public testing::TestWithParam<FileTreeCase> {};

TEST_P(FileTreeRows, FoldSortAndOpenAsAFileManagerDoes)
{
    const FileTreeCase& given = GetParam();
    QList<CodeFile> files;
    for (const QString& path : given.files)
        files.append(CodeFile{path, FileStatus::modified, {}, {}, {}});
    QStringList asked;
    // Asked through a callback, so the calls can be recorded in their order.
    const QList<FileTree::Row> rows = FileTree::rows(files, given.folders, [&](const QString& folder) {
        asked.append(folder);
        return given.open.contains(folder);
    });
    QStringList shown;
    for (const FileTree::Row& row : rows)
        shown.append(written(row));
    // Joined into one string, a failure prints both whole lists, and a wrong order fails as a
    // missing row does.
    EXPECT_EQ(shown.join(u" | "_s).toStdString(), given.rows.join(u" | "_s).toStdString());
    // Only the folders whose rows are made are asked about.
    QStringList folderRows;
    for (const FileTree::Row& row : rows)
        if (row.folder)
            folderRows.append(*row.folder);
    // The order and number of the questions count too: asking twice about one folder fails.
    EXPECT_EQ(asked.join(u" | "_s).toStdString(), folderRows.join(u" | "_s).toStdString());
}

// A folder folds into its child while that child is all it holds: a/b/c/x.txt gives the single row
// "a/b/c". With a/x beside a/b/y, "a" holds a file, so it keeps its own row and "b" starts at
// depth 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileTreeRows,
    testing::Values(
        FileTreeCase{"Nothing", {}, {}, {}, {}},
        FileTreeCase{"ChainFoldsIntoOneRow", {u"a/b/c/x.txt"_s}, {}, {}, {u"0 a/b/c dir:a/b/c"_s}},
        FileTreeCase{"OpenChainShowsItsFile",
                     {u"a/b/c/x.txt"_s},
                     {},
                     {u"a/b/c"_s},
                     {u"0 a/b/c dir:a/b/c"_s, u"1 x.txt a/b/c/x.txt"_s}},
        FileTreeCase{"FolderWithAFileIsNotFolded",
                     {u"a/x"_s, u"a/b/y"_s},
                     {},
                     {u"a"_s},
                     {u"0 a dir:a"_s, u"1 b dir:a/b"_s, u"1 x a/x"_s}},
        FileTreeCase{"FolderWithTwoFoldersIsNotFolded",
                     {u"a/b/x"_s, u"a/c/y"_s},
                     {},
                     {u"a"_s, u"a/c"_s},
                     {u"0 a dir:a"_s, u"1 b dir:a/b"_s, u"1 c dir:a/c"_s, u"2 y a/c/y"_s}},
        FileTreeCase{"ChainStopsAtTheFirstFolderWithFiles",
                     {u"src/app/main.c"_s, u"src/app/views/list.c"_s},
                     {},
                     {u"src/app"_s},
                     {u"0 src/app dir:src/app"_s, u"1 views dir:src/app/views"_s, u"1 main.c src/app/main.c"_s}},
        FileTreeCase{"MadeFolderShowsEmpty", {}, {u"new"_s}, {u"new"_s}, {u"0 new dir:new"_s}},
        FileTreeCase{"MadeChainFolds", {}, {u"p/q"_s}, {}, {u"0 p/q dir:p/q"_s}},
        FileTreeCase{"FolderOfAFileAndAMadeOneShowsOnce",
                     {u"docs/a.md"_s},
                     {u"docs"_s, u""_s, u"/"_s},
                     {u"docs"_s},
                     {u"0 docs dir:docs"_s, u"1 a.md docs/a.md"_s}},
        FileTreeCase{"NamesSortIgnoringCaseAndByNumber",
                     {u"file10"_s, u"File2"_s, u"file1"_s},
                     {},
                     {},
                     {u"0 file1 file1"_s, u"0 File2 File2"_s, u"0 file10 file10"_s}},
        FileTreeCase{"FoldersSortByNumberToo",
                     {u"v10/a"_s, u"v9/a"_s, u"V1/a"_s},
                     {},
                     {},
                     {u"0 V1 dir:V1"_s, u"0 v9 dir:v9"_s, u"0 v10 dir:v10"_s}},
        FileTreeCase{"FoldersWithTheirContentsComeBeforeTopFiles",
                     {u"z.txt"_s, u"b/inner.txt"_s, u"a.txt"_s},
                     {},
                     {u"b"_s},
                     {u"0 b dir:b"_s, u"1 inner.txt b/inner.txt"_s, u"0 a.txt a.txt"_s, u"0 z.txt z.txt"_s}},
        FileTreeCase{"ClosedFolderHidesItsFiles", {u"a/x"_s, u"a/b/y"_s}, {}, {u"a/b"_s}, {u"0 a dir:a"_s}},
        FileTreeCase{
            "SlashesArePlacedAsIfClean", {u"/a//x.txt/"_s}, {}, {u"a"_s}, {u"0 a dir:a"_s, u"1 x.txt /a//x.txt/"_s}},
        FileTreeCase{"EqualNamesKeepTheirOrder",
                     {u"b.txt"_s, u"B.txt"_s, u"a.txt"_s},
                     {},
                     {},
                     {u"0 a.txt a.txt"_s, u"0 b.txt b.txt"_s, u"0 B.txt B.txt"_s}}),
    CaseName{});

} // namespace
