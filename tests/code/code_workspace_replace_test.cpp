#include "workspace_fixture.h"

#include <QFileInfo>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

using ReplaceTest = WorkspaceTest;

ino_t inodeOf(const QString& file)
{
    struct stat info {};
    ::stat(QFile::encodeName(file).constData(), &info);
    return info.st_ino;
}

// The first scan opens a changed file as a preview; these tests want files
// that are not open.
std::unique_ptr<CodeWorkspace> withoutTabs(std::unique_ptr<CodeWorkspace> workspace)
{
    while (!workspace->tabs().isEmpty())
        workspace->closeTab(workspace->tabs().first());
    return workspace;
}

// Runs a replace and waits for its count.
int replaceNow(CodeWorkspace& workspace, const QStringList& paths, const SearchOptions& options,
               const QString& replacement, const std::optional<SearchMatch>& only = std::nullopt)
{
    std::optional<int> count;
    workspace.replaceInFiles(paths, options, replacement, only, [&](int replaced) { count = replaced; });
    EXPECT_TRUE(waitUntil([&] { return count.has_value(); }));
    return count.value_or(-1);
}

TEST_F(ReplaceTest, RewritesClosedFilesAsTheyWereReadAndEditsOpenOnesInTheirEditor)
{
    struct Case {
        const char* path;
        QByteArray before;
        // How the file is shown when the replace runs.
        enum class Shown { closed, kept, preview } shown;
        QByteArray onDisk;
        QString inEditor;
    };
    const QList<Case> cases{
        {"utf8.txt", "beta alpha beta\n", Case::Shown::closed, "gamma alpha gamma\n", {}},
        {"crlf.txt", "beta\r\nbeta\r\n", Case::Shown::closed, "gamma\r\ngamma\r\n", {}},
        {"latin1.txt", "caf\xe9 beta\n", Case::Shown::closed, "caf\xe9 gamma\n", {}},
        {"open.txt", "beta\r\n", Case::Shown::kept, "beta\r\n", u"gamma\n"_s},
        {"preview.txt", "one beta\n", Case::Shown::preview, "one beta\n", u"one gamma\n"_s},
    };
    QStringList paths;
    for (const Case& each : cases) {
        write(QString::fromLatin1(each.path), each.before);
        paths.append(QString::fromLatin1(each.path));
    }
    const auto workspace = withoutTabs(openWorkspace());
    for (const Case& each : cases) {
        if (each.shown != Case::Shown::closed)
            workspace->open(QString::fromLatin1(each.path), each.shown == Case::Shown::kept
                                                                ? CodeWorkspace::TabKind::kept
                                                                : CodeWorkspace::TabKind::preview);
    }

    EXPECT_EQ(replaceNow(*workspace, paths, {.query = u"BETA"_s}, u"gamma"_s), 7);

    for (const Case& each : cases) {
        SCOPED_TRACE(each.path);
        const QString path = QString::fromLatin1(each.path);
        EXPECT_EQ(read(path), each.onDisk);
        OpenFile* tab = workspace->tab(path);
        if (each.shown == Case::Shown::closed) {
            EXPECT_EQ(tab, nullptr);
            continue;
        }
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->editor().text(), each.inEditor);
        EXPECT_EQ(tab->editor().undoNames(), QStringList{u"Replace"_s});
        EXPECT_TRUE(tab->document().isDirty);
        EXPECT_FALSE(tab->isPreview());
        EXPECT_TRUE(waitUntil([&] { return draft(path).has_value(); }));
    }
    EXPECT_FALSE(workspace->problem().has_value());
}

TEST_F(ReplaceTest, LeavesFilesWithoutAMatchAndFilesOutsideTheCheckoutAlone)
{
    write(u"plain.txt"_s, "nothing here\n");
    QTemporaryDir outside;
    const QString secret = outside.filePath(u"secret.txt"_s);
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("token beta\n");
    }
    ASSERT_TRUE(QFile::link(secret, file(u"linked.txt"_s)));
    const auto workspace = withoutTabs(openWorkspace());
    const ino_t plain = inodeOf(file(u"plain.txt"_s));

    EXPECT_EQ(replaceNow(*workspace, {u"plain.txt"_s, u"linked.txt"_s}, {.query = u"beta"_s}, u"x"_s), 0);

    EXPECT_EQ(inodeOf(file(u"plain.txt"_s)), plain);
    QFile kept(secret);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "token beta\n");
}

TEST_F(ReplaceTest, NamesTheFilesWhoseEncodingCannotHoldTheReplacement)
{
    struct Case {
        QStringList latin1;
        QString problem;
    };
    const QList<Case> cases{
        {{u"one.txt"_s}, u"Could not replace in one.txt: the text would not save back as it was read."_s},
        {{u"one.txt"_s, u"two.txt"_s}, u"Could not replace in 2 files: the text would not save back as it was read."_s},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.problem.toStdString());
        for (const QString& path : each.latin1)
            write(path, "caf\xe9 price\n");
        write(u"utf8.txt"_s, "price\n");
        const auto workspace = withoutTabs(openWorkspace());

        EXPECT_EQ(replaceNow(*workspace, each.latin1 + QStringList{u"utf8.txt"_s}, {.query = u"price"_s}, u"€"_s), 1);

        EXPECT_EQ(workspace->problem(), each.problem);
        for (const QString& path : each.latin1)
            EXPECT_EQ(read(path), "caf\xe9 price\n");
        EXPECT_EQ(read(u"utf8.txt"_s), "€\n");
    }
}

TEST_F(ReplaceTest, ReplacesOnlyTheChosenMatch)
{
    write(u"list.txt"_s, "a a a\n");
    const auto workspace = withoutTabs(openWorkspace());

    EXPECT_EQ(
        replaceNow(*workspace, {u"list.txt"_s}, {.query = u"a"_s}, u"b"_s, SearchMatch{.line = 1, .range = {2, 1}}), 1);

    EXPECT_EQ(read(u"list.txt"_s), "a b a\n");
}

TEST_F(ReplaceTest, ABacktrackingPatternEndsWithTheTimeLimitProblem)
{
    write(u"earlier.txt"_s, "aaa\n");
    write(u"as.txt"_s, QByteArray(40, 'a') + "b\n");
    write(u"later.txt"_s, "aaa\n");
    const auto workspace = withoutTabs(openWorkspace());

    // What came before the stop is replaced and counted; nothing after it.
    EXPECT_EQ(replaceNow(*workspace, {u"earlier.txt"_s, u"as.txt"_s, u"later.txt"_s},
                         {.query = u"(a+)+$"_s, .regex = true}, u"x"_s),
              1);

    EXPECT_EQ(workspace->problem(), u"That pattern takes too long to match in as.txt, so nothing more was replaced."_s);
    EXPECT_EQ(read(u"earlier.txt"_s), "x\n");
    EXPECT_EQ(read(u"later.txt"_s), "aaa\n");
}

TEST_F(ReplaceTest, ABadPatternOrAnEmptyQueryChangesNothing)
{
    write(u"x.txt"_s, "(a\n");
    const auto workspace = withoutTabs(openWorkspace());

    EXPECT_EQ(replaceNow(*workspace, {u"x.txt"_s}, {.query = u"(a"_s, .regex = true}, u"b"_s), 0);
    EXPECT_EQ(replaceNow(*workspace, {u"x.txt"_s}, {}, u"b"_s), 0);

    EXPECT_EQ(read(u"x.txt"_s), "(a\n");
    EXPECT_FALSE(workspace->problem().has_value());
}

} // namespace
