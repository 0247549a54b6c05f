/*
 * Checks how SidebarLine::lines works the naming field into the rows of the file tree, and which
 * URL fileUrl gives for a path. The table cases share the rows of sidebarRows and differ in the
 * naming laid over them. Both sides are flattened to "depth id" strings before they are compared.
 */
#include "codeview/sidebar_line.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using LineKind = CodeWorkspace::Naming::Kind;

struct SidebarLineCase {
    std::string name;
    LineKind kind;
    // The folder the item is in or is to go into; empty for the top of the tree.
    QString folder;
    // Set for a rename, to the item being renamed; empty for a new file or folder.
    std::optional<QString> path;
    // Each line as "depth id".
    QStringList lines;
};

class SidebarLines : public testing::TestWithParam<SidebarLineCase> {};

// The tree src/app (open, with main.c), src/lib/parse folded, README.md.
QList<FileTree::Row> sidebarRows()
{
    QList<CodeFile> files;
    // src/lib holds nothing but parse, so the two share one row, src/lib/parse at depth 1.
    for (const QString& path : {u"src/app/main.c"_s, u"src/app/util/x.c"_s, u"src/lib/parse/p.c"_s, u"README.md"_s})
        files.append(CodeFile{path, FileStatus::modified, {}, {}, {}});
    return FileTree::rows(files, {}, [](const QString& folder) { return folder != u"src/app/util"_s; });
}

TEST_P(SidebarLines, PlaceTheNameFieldWhereItsItemGoes)
{
    const SidebarLineCase& given = GetParam();
    const CodeWorkspace::Naming naming{QUuid::createUuid(), given.kind, given.folder, given.path, ItemKind::file, {}};
    QStringList shown;
    for (const SidebarLine& line : SidebarLine::lines(sidebarRows(), naming))
        shown.append(QString::number(line.depth) + u' ' + line.id());
    // Joined into one string, a failure prints both whole lists side by side.
    EXPECT_EQ(shown.join(u" | "_s).toStdString(), given.lines.join(u" | "_s).toStdString());
}

// Without a field the tree has seven rows. A new file in src/app (depth 1) adds an eighth at depth
// 2, straight after the folder and before its subfolder. src/lib has no row of its own to put a
// field under, so the seven stay as they are. A rename keeps the count at seven, as the field
// replaces the item's row at the same depth.
INSTANTIATE_TEST_SUITE_P(
    Cases, SidebarLines,
    testing::Values(
        SidebarLineCase{"NewFileInAFolderGoesRightUnderIt",
                        LineKind::file,
                        u"src/app"_s,
                        {},
                        {u"0 dir:src"_s, u"1 dir:src/app"_s, u"2 naming"_s, u"2 dir:src/app/util"_s,
                         u"2 src/app/main.c"_s, u"1 dir:src/lib/parse"_s, u"2 src/lib/parse/p.c"_s, u"0 README.md"_s}},
        SidebarLineCase{"NewFolderAtTheTopIsTheFirstLine",
                        LineKind::folder,
                        u""_s,
                        {},
                        {u"0 naming"_s, u"0 dir:src"_s, u"1 dir:src/app"_s, u"2 dir:src/app/util"_s,
                         u"2 src/app/main.c"_s, u"1 dir:src/lib/parse"_s, u"2 src/lib/parse/p.c"_s, u"0 README.md"_s}},
        SidebarLineCase{"FolderInsideAFoldedChainGetsNoField",
                        LineKind::file,
                        u"src/lib"_s,
                        {},
                        {u"0 dir:src"_s, u"1 dir:src/app"_s, u"2 dir:src/app/util"_s, u"2 src/app/main.c"_s,
                         u"1 dir:src/lib/parse"_s, u"2 src/lib/parse/p.c"_s, u"0 README.md"_s}},
        SidebarLineCase{"RenameTakesTheRowsPlace",
                        LineKind::rename,
                        u"src/app"_s,
                        u"src/app/main.c"_s,
                        {u"0 dir:src"_s, u"1 dir:src/app"_s, u"2 dir:src/app/util"_s, u"2 naming"_s,
                         u"1 dir:src/lib/parse"_s, u"2 src/lib/parse/p.c"_s, u"0 README.md"_s}},
        SidebarLineCase{"RenamedFolderRowTooTakesItsPlace",
                        LineKind::rename,
                        u"src"_s,
                        u"src/app/util"_s,
                        {u"0 dir:src"_s, u"1 dir:src/app"_s, u"2 naming"_s, u"2 src/app/main.c"_s,
                         u"1 dir:src/lib/parse"_s, u"2 src/lib/parse/p.c"_s, u"0 README.md"_s}}),
    CaseName{});

TEST(SidebarLineUrl, IsTheFileInTheCheckoutOrTheRootWithoutOne)
{
    EXPECT_EQ(SidebarLine::fileUrl(u"/home/me/repo"_s, u"src/a b.c"_s),
              QUrl::fromLocalFile(u"/home/me/repo/src/a b.c"_s));
    // Without a checkout the relative path has nothing to stand on, so it is dropped and the root
    // is given.
    EXPECT_EQ(SidebarLine::fileUrl(std::nullopt, u"src/a.c"_s), QUrl::fromLocalFile(u"/"_s));
}

} // namespace
