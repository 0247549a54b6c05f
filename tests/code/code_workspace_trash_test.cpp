#include "workspace_fixture.h"

#include "support/scoped_home.h"

#include <QFileInfo>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

class TrashTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        write(u"src/app/main.js"_s, "main\n");
        write(u"src/app/util.js"_s, "util\n");
        write(u"src/app-old.js"_s, "old\n");
    }

    static void edit(OpenFile* tab) { tab->editor().edit(tab->editor().text().value_or(QString()) + u"more\n"_s); }

    QString trashed(const QString& name) const { return m_home.path(u"data/Trash/files/"_s + name); }

    ScopedHome m_home;
};

TEST_F(TrashTest, TheQuestionWarnsOfUnsavedTabsAndOfFolders)
{
    struct Case {
        const char* name;
        QString path;
        QStringList dirty;
        QString informative;
    };
    const QList<Case> cases{
        {"two unsaved tabs",
         u"src/app"_s,
         {u"src/app/main.js"_s, u"src/app/util.js"_s},
         u"Changes you haven't saved in 2 tabs will be lost."_s},
        {"one unsaved tab",
         u"src/app"_s,
         {u"src/app/main.js"_s},
         u"Changes you haven't saved in its tab will be lost."_s},
        {"a folder",
         u"src/app"_s,
         {u"src/app-old.js"_s},
         u"Everything in it goes too. You can put it back from the Trash."_s},
        {"a file", u"src/app-old.js"_s, {u"src/app/main.js"_s}, u"You can put it back from the Trash."_s},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const auto workspace = openWorkspace();
        for (const QString& path : each.dirty)
            edit(openTab(*workspace, path));

        const CodeWorkspace::TrashQuestion question = workspace->itemTrash().trashQuestion(each.path);

        EXPECT_EQ(question.message,
                  u"Move “"_s + each.path.sliced(each.path.lastIndexOf(u'/') + 1) + u"” to the Trash?"_s);
        EXPECT_EQ(question.informative, each.informative);
    }
}

TEST_F(TrashTest, MovesTheItemAndClosesItsTabsUnsavedOnesToo)
{
    const auto workspace = openWorkspace();
    OpenFile* main = openTab(*workspace, u"src/app/main.js"_s);
    edit(main);
    ASSERT_TRUE(waitUntil([&] { return draft(u"src/app/main.js"_s).has_value(); }));
    openTab(*workspace, u"src/app-old.js"_s);
    std::optional<CodeWorkspace::TrashQuestion> asked;
    workspace->itemTrash().confirmTrash = [&](const CodeWorkspace::TrashQuestion& question) {
        asked = question;
        return true;
    };

    workspace->moveToTrash(u"src/app"_s);

    ASSERT_TRUE(asked.has_value());
    EXPECT_FALSE(QFileInfo::exists(file(u"src/app"_s)));
    EXPECT_TRUE(QFileInfo::exists(trashed(u"app/main.js"_s)));
    EXPECT_EQ(workspace->openTabs().tab(u"src/app/main.js"_s), nullptr);
    EXPECT_FALSE(draft(u"src/app/main.js"_s).has_value());
    EXPECT_NE(workspace->openTabs().tab(u"src/app-old.js"_s), nullptr);
}

TEST_F(TrashTest, CancelLeavesEverything)
{
    const auto workspace = openWorkspace();
    edit(openTab(*workspace, u"src/app/main.js"_s));
    workspace->itemTrash().confirmTrash = [](const CodeWorkspace::TrashQuestion&) { return false; };

    workspace->moveToTrash(u"src/app"_s);

    EXPECT_TRUE(QFileInfo::exists(file(u"src/app/main.js"_s)));
    ASSERT_NE(workspace->openTabs().tab(u"src/app/main.js"_s), nullptr);
    EXPECT_TRUE(workspace->openTabs().tab(u"src/app/main.js"_s)->document().isDirty);
}

TEST_F(TrashTest, AVanishedItemIsNamedAndADanglingLinkGoes)
{
    const auto workspace = openWorkspace();
    workspace->itemTrash().confirmTrash = [](const CodeWorkspace::TrashQuestion&) { return true; };
    ASSERT_TRUE(QFile::link(file(u"nowhere"_s), file(u"dangling"_s)));

    workspace->moveToTrash(u"gone.txt"_s);
    EXPECT_EQ(workspace->notice(), u"“gone.txt” isn't there any more."_s);

    workspace->moveToTrash(u"dangling"_s);
    EXPECT_FALSE(QFileInfo(file(u"dangling"_s)).isSymLink());
    EXPECT_TRUE(QFileInfo(trashed(u"dangling"_s)).isSymLink());
}

TEST_F(TrashTest, DuplicatesUnderAFreeCopyName)
{
    const auto workspace = openWorkspace();
    struct Case {
        QString source;
        QString copy;
    };
    const QList<Case> cases{
        {u"src/app-old.js"_s, u"src/app-old copy.js"_s},
        {u"src/app-old.js"_s, u"src/app-old copy 2.js"_s},
        {u"src/app-old copy.js"_s, u"src/app-old copy 3.js"_s},
        {u"README.md"_s, u"README copy.md"_s},
    };
    for (const Case& each : cases) {
        workspace->duplicate(each.source);
        EXPECT_EQ(read(each.copy), read(each.source)) << each.copy.toStdString();
        EXPECT_TRUE(workspace->checkoutScan().scannedFile(each.copy).has_value()) << each.copy.toStdString();
    }
    EXPECT_FALSE(workspace->notice().has_value());
}

TEST_F(TrashTest, ADuplicatedFolderBringsItsFiles)
{
    ASSERT_EQ(::chmod(QFile::encodeName(file(u"src/app/main.js"_s)).constData(), 0755), 0);
    const auto workspace = openWorkspace();

    workspace->duplicate(u"src/app"_s);

    EXPECT_EQ(read(u"src/app copy/util.js"_s), "util\n");
    EXPECT_TRUE(QFileInfo(file(u"src/app copy/main.js"_s)).isExecutable());
    const std::optional<CodeFile> copied = workspace->checkoutScan().scannedFile(u"src/app copy/util.js"_s);
    ASSERT_TRUE(copied.has_value());
    EXPECT_EQ(copied->status, FileStatus::added);

    workspace->duplicate(u"missing"_s);
    EXPECT_EQ(workspace->notice(), u"“missing” isn't there any more."_s);
}

} // namespace
