#include "workspace_fixture.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {

using namespace Qt::StringLiterals;

using SaveTest = WorkspaceTest;

TEST_F(SaveTest, WritesInTheFilesOwnEncodingLineBreaksAndMode)
{
    struct Case {
        const char* name;
        QByteArray before;
        mode_t mode;
        QString typed;
        QByteArray after;
    };
    const QList<Case> cases{
        {"CRLF", "one\r\ntwo\r\n", 0644, QStringLiteral("one\ntwo\nthree\n"), "one\r\ntwo\r\nthree\r\n"},
        {"mixed line breaks", "one\r\ntwo\nthree\r\n", 0644, QStringLiteral("one\ntwo\nnew\nthree\n"),
         "one\r\ntwo\nnew\r\nthree\r\n"},
        {"Latin-1", "caf\xe9\n", 0644, QStringLiteral("café crème\n"), "caf\xe9 cr\xe8me\n"},
        {"executable script", "#!/bin/sh\necho hi\n", 0755, QStringLiteral("#!/bin/sh\necho bye\n"),
         "#!/bin/sh\necho bye\n"},
        {"private file", "secret\n", 0600, QStringLiteral("secret 2\n"), "secret 2\n"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const QString path = QString::fromLatin1(each.name).replace(u' ', u'-') + QStringLiteral("/file");
        write(path, each.before);
        ASSERT_EQ(::chmod(QFile::encodeName(file(path)).constData(), each.mode), 0);
        const auto workspace = openWorkspace();
        OpenFile* tab = openTab(*workspace, path);
        ASSERT_NE(tab, nullptr);

        tab->editor().edit(each.typed);
        ASSERT_TRUE(tab->document().isDirty);
        EXPECT_TRUE(workspace->save(tab));

        EXPECT_EQ(read(path), each.after);
        EXPECT_EQ(modeOf(file(path)), each.mode);
        EXPECT_FALSE(tab->document().isDirty);
        EXPECT_EQ(tab->document().disk, each.typed);
        // Nothing of the atomic write is left beside the file.
        EXPECT_EQ(QDir(QFileInfo(file(path)).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

TEST_F(SaveTest, RefusesTextThatLatin1CannotHold)
{
    write(QStringLiteral("notes.txt"), "caf\xe9\n");
    const auto workspace = openWorkspace();
    OpenFile* tab = openTab(*workspace, QStringLiteral("notes.txt"));

    tab->editor().edit(QStringLiteral("café 5 €\n"));

    EXPECT_FALSE(workspace->save(tab));
    EXPECT_EQ(workspace->problem(), QStringLiteral("notes.txt is Latin-1 text, and something typed here has no "
                                                   "Latin-1 form. Nothing was saved."));
    EXPECT_EQ(read(QStringLiteral("notes.txt")), "caf\xe9\n");
    EXPECT_TRUE(tab->document().isDirty);
}

TEST_F(SaveTest, ACleanTabLeavesTheFileUntouched)
{
    const auto workspace = openWorkspace();
    OpenFile* tab = openTab(*workspace, QStringLiteral("README.md"));
    const QDateTime modified = QFileInfo(file(QStringLiteral("README.md"))).lastModified();

    EXPECT_TRUE(workspace->save(tab));

    EXPECT_EQ(QFileInfo(file(QStringLiteral("README.md"))).lastModified(), modified);
}

TEST_F(SaveTest, RefusesWhenTheFileOnDiskIsNoLongerWhatTheTabLoaded)
{
    struct Case {
        const char* name;
        // What the file holds then; nothing when it is removed.
        std::optional<QByteArray> after;
    };
    const QList<Case> cases{
        {"rewritten", "# Theirs\n"},
        {"removed", std::nullopt},
        {"grown too large", QByteArray(CheckoutFiles::maximumTextSize + 1, 'x')},
        {"turned binary", QByteArray("\0\1", 2)},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        write(QStringLiteral("README.md"), "# Readme\n");
        const auto workspace = openWorkspace();
        OpenFile* tab = openTab(*workspace, QStringLiteral("README.md"));
        workspace->stopPolling();
        tab->editor().edit(QStringLiteral("# Mine\n"));
        if (each.after)
            write(QStringLiteral("README.md"), *each.after);
        else
            QFile::remove(file(QStringLiteral("README.md")));
        const QByteArray changed = read(QStringLiteral("README.md"));

        EXPECT_FALSE(workspace->save(tab));

        EXPECT_EQ(read(QStringLiteral("README.md")), changed);
        ASSERT_TRUE(tab->document().outside.has_value());
        EXPECT_EQ(tab->document().outside->stage, OutsideChange::Stage::asking());
        EXPECT_FALSE(workspace->problem().has_value());
    }
}

TEST_F(SaveTest, AFileGoneWhenAMergeWasDueIsPutBackButOneThatCameBackIsNot)
{
    const auto workspace = openWorkspace();
    OpenFile* tab = openTab(*workspace, QStringLiteral("README.md"));
    tab->editor().edit(QStringLiteral("# Mine\n"));
    QFile::remove(file(QStringLiteral("README.md")));
    ASSERT_FALSE(workspace->save(tab));
    workspace->mergeOutsideChange(tab);
    ASSERT_EQ(tab->document().outside->stage, OutsideChange::Stage::deleted());

    write(QStringLiteral("README.md"), "# Theirs again\n");
    EXPECT_FALSE(workspace->save(tab));
    EXPECT_EQ(read(QStringLiteral("README.md")), "# Theirs again\n");

    QFile::remove(file(QStringLiteral("README.md")));
    workspace->mergeOutsideChange(tab);
    ASSERT_EQ(tab->document().outside->stage, OutsideChange::Stage::deleted());
    EXPECT_TRUE(workspace->save(tab));
    EXPECT_EQ(read(QStringLiteral("README.md")), "# Mine\n");
}

TEST_F(SaveTest, WritesAtTheTargetOfALinkAndKeepsTheLink)
{
    const auto workspace = openWorkspace();
    OpenFile* tab = openTab(*workspace, QStringLiteral("README.md"));
    // The file becomes a link to another of the checkout that reads the same.
    write(QStringLiteral("real.txt"), "# Readme\n");
    QFile::remove(file(QStringLiteral("README.md")));
    ASSERT_TRUE(QFile::link(QStringLiteral("real.txt"), file(QStringLiteral("README.md"))));

    tab->editor().edit(QStringLiteral("changed\n"));
    EXPECT_TRUE(workspace->save(tab));

    EXPECT_TRUE(QFileInfo(file(QStringLiteral("README.md"))).isSymLink());
    EXPECT_EQ(read(QStringLiteral("real.txt")), "changed\n");
}

TEST_F(SaveTest, AFailedWriteSaysWhyAndKeepsTheEdits)
{
    const auto workspace = openWorkspace();
    OpenFile* tab = openTab(*workspace, QStringLiteral("src/main.c"));
    tab->editor().edit(QStringLiteral("int main(void) { return 1; }\n"));
    // The file goes, and a file takes its folder's name, so it cannot be put back.
    QFile::remove(file(QStringLiteral("src/main.c")));
    workspace->mergeOutsideChange(tab);
    ASSERT_TRUE(QDir(file(QStringLiteral("src"))).removeRecursively());
    write(QStringLiteral("src"), "in the way\n");

    EXPECT_FALSE(workspace->save(tab));

    EXPECT_EQ(workspace->problem(), QStringLiteral("Could not save src/main.c: Not a directory"));
    EXPECT_TRUE(tab->document().isDirty);
    EXPECT_EQ(read(QStringLiteral("src")), "in the way\n");
}

TEST_F(SaveTest, SwitchingCheckoutSavesDirtyTabsAndStopsAtTheFirstThatCannotBe)
{
    m_git.init(QStringLiteral("other"));
    const auto workspace = openWorkspace();
    OpenFile* readme = openTab(*workspace, QStringLiteral("README.md"));
    OpenFile* main = openTab(*workspace, QStringLiteral("src/main.c"));
    readme->editor().edit(QStringLiteral("# Saved on the way\n"));
    main->editor().edit(QStringLiteral("int main(void) { return 2; }\n"));
    workspace->openTabs().select(readme);
    // Someone else changes the second file, so it cannot be saved over.
    write(QStringLiteral("src/main.c"), "int theirs;\n");

    EXPECT_FALSE(workspace->openCheckout(m_git.path(QStringLiteral("other"))));

    EXPECT_EQ(workspace->checkout(), checkout());
    EXPECT_EQ(workspace->openTabs().tabs(), (QList<OpenFile*>{readme, main}));
    EXPECT_EQ(workspace->openTabs().selectedPath(), QStringLiteral("src/main.c"));
    EXPECT_EQ(read(QStringLiteral("README.md")), "# Saved on the way\n");
    EXPECT_EQ(read(QStringLiteral("src/main.c")), "int theirs;\n");
    EXPECT_TRUE(main->document().isDirty);

    workspace->reloadFromDisk(main);
    EXPECT_TRUE(workspace->openCheckout(m_git.path(QStringLiteral("other"))));
    EXPECT_EQ(workspace->checkout(), m_git.path(QStringLiteral("other")));
    EXPECT_TRUE(workspace->openTabs().tabs().isEmpty());
}

TEST_F(SaveTest, SavingBeforeMarkingResolvedCountsTheConflictsLeftInAFileNotOpen)
{
    const QByteArray region = "<<<<<<< ours\na\n=======\nb\n>>>>>>> theirs\n";
    struct Case {
        const char* name;
        // What the file holds; nothing when there is none.
        std::optional<QByteArray> bytes;
        int left;
    };
    const QList<Case> cases{
        {"two regions", "top\n" + region + "middle\n" + region, 2},
        {"resolved", "a\n", 0},
        {"a region never closed", "<<<<<<< ours\na\n=======\nb\n", 0},
        {"too large to read", region + QByteArray(CheckoutFiles::maximumTextSize, 'x'), 0},
        {"no file", std::nullopt, 0},
    };
    const auto workspace = openWorkspace();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        QFile::remove(file(QStringLiteral("merged.txt")));
        if (each.bytes)
            write(QStringLiteral("merged.txt"), *each.bytes);

        EXPECT_EQ(workspace->saveTab(QStringLiteral("merged.txt")), each.left);
    }
}

TEST_F(SaveTest, SavingBeforeMarkingResolvedWritesTheOpenTabFirst)
{
    const auto workspace = openWorkspace();
    OpenFile* tab = openTab(*workspace, QStringLiteral("src/main.c"));
    tab->editor().edit(QStringLiteral("int main(void) { return 2; }\n"));

    EXPECT_EQ(workspace->saveTab(QStringLiteral("src/main.c")), 0);
    EXPECT_EQ(read(QStringLiteral("src/main.c")), "int main(void) { return 2; }\n");

    // A file changed on disk since is not written over, so nothing is counted.
    workspace->stopPolling();
    tab->editor().edit(QStringLiteral("int main(void) { return 3; }\n"));
    write(QStringLiteral("src/main.c"), "int theirs;\n");
    EXPECT_EQ(workspace->saveTab(QStringLiteral("src/main.c")), std::nullopt);
    EXPECT_EQ(read(QStringLiteral("src/main.c")), "int theirs;\n");
}

} // namespace

namespace {

// A tab is clean exactly while its text is the disk text as the editor shows
// it: typing back to it cleans a file with "\r\n" breaks, and after a save
// the saved text is the one compared with.
TEST_F(SaveTest, ATabIsCleanWhileItsTextIsTheDiskTextAsShown)
{
    write(u"notes.txt"_s, "one\r\ntwo\r\n");
    const auto workspace = openWorkspace();
    OpenFile* tab = openTab(*workspace, u"notes.txt"_s);
    ASSERT_NE(tab, nullptr);
    const struct {
        QString typed;
        bool dirty;
    } steps[] = {{u"one\ntwo\nx\n"_s, true}, {u"one\ntwo\n"_s, false}, {u"one\ntwx\n"_s, true}};
    for (const auto& step : steps) {
        tab->editor().edit(step.typed);
        EXPECT_EQ(tab->document().isDirty, step.dirty) << step.typed.toStdString();
    }
    ASSERT_TRUE(workspace->save(tab));
    tab->editor().edit(u"one\ntwo\n"_s);
    EXPECT_TRUE(tab->document().isDirty);
    tab->editor().edit(u"one\ntwx\n"_s);
    EXPECT_FALSE(tab->document().isDirty);
}

} // namespace
