#include "workspace_fixture.h"

#include "platform/defaults_keys.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

using SeenTest = WorkspaceTest;

void closeAll(CodeWorkspace& workspace)
{
    while (!workspace.openTabs().tabs().isEmpty())
        workspace.openTabs().close(workspace.openTabs().tabs().first());
}

TEST_F(SeenTest, WithNothingToRestoreTheFirstUnseenChangedFileOpens)
{
    write(u"README.md"_s, "# Changed\n");
    write(u"src/main.c"_s, "int main(void) { return 1; }\n");
    {
        const auto first = openWorkspace();
        // Nothing stored and nothing seen: the first changed file.
        ASSERT_EQ(first->openTabs().selectedPath(), u"README.md"_s);
        closeAll(*first);
    }
    const auto second = openWorkspace();

    EXPECT_EQ(second->openTabs().selectedPath(), u"src/main.c"_s);
    ASSERT_EQ(second->openTabs().tabs().size(), 1);
    EXPECT_TRUE(second->openTabs().tabs().first()->isPreview());

    // Once every changed file was seen, the first one again.
    closeAll(*second);
    const auto third = openWorkspace();
    EXPECT_EQ(third->openTabs().selectedPath(), u"README.md"_s);
}

TEST_F(SeenTest, AChangeOnDiskFlagsASeenFileAgain)
{
    write(u"README.md"_s, "# One\n");
    const auto workspace = openWorkspace();
    const auto entry = [&] { return workspace->checkoutScan().scannedFile(u"README.md"_s).value(); };
    workspace->open(u"README.md"_s, CodeWorkspace::TabKind::kept);
    workspace->openTabs().close(workspace->openTabs().tab(u"README.md"_s));
    EXPECT_FALSE(workspace->isUnseen(entry()));
    const QJsonObject stored = QJsonDocument::fromJson(m_defaults.dataValue(DefaultsKeys::codeSeen).value()).object();
    EXPECT_EQ(stored.value(workspace->checkout().value()).toObject().value(u"README.md"_s).toString(),
              entry().workID->hex());

    write(u"README.md"_s, "# Two\n");
    rescanNow(*workspace);

    EXPECT_TRUE(workspace->isUnseen(entry()));
    // The unchanged file is never flagged.
    EXPECT_FALSE(workspace->isUnseen(workspace->checkoutScan().scannedFile(u"src/main.c"_s).value()));
}

TEST_F(SeenTest, TheSelectedFileIsMarkedAsEachScanArrives)
{
    write(u"README.md"_s, "# One\n");
    const auto workspace = openWorkspace();
    ASSERT_EQ(workspace->openTabs().selectedPath(), u"README.md"_s);

    write(u"README.md"_s, "# Two\n");
    rescanNow(*workspace);

    EXPECT_FALSE(workspace->isUnseen(workspace->checkoutScan().scannedFile(u"README.md"_s).value()));
}

TEST_F(SeenTest, ASeenDeletionStaysSeenAndMarksOfUnchangedFilesAreDropped)
{
    ASSERT_TRUE(QFile::remove(file(u"src/main.c"_s)));
    write(u"README.md"_s, "# Changed\n");
    const auto workspace = openWorkspace();
    workspace->seenMarks().markSeen(workspace->checkoutScan().scannedFile(u"src/main.c"_s).value());
    workspace->seenMarks().markSeen(workspace->checkoutScan().scannedFile(u"README.md"_s).value());
    EXPECT_EQ(workspace->seenMarks().seen().value(u"src/main.c"_s), u"deleted"_s);

    rescanNow(*workspace);
    EXPECT_FALSE(workspace->isUnseen(workspace->checkoutScan().scannedFile(u"src/main.c"_s).value()));

    // README.md is as committed again: its mark goes at the next save.
    write(u"README.md"_s, "# Readme\n");
    rescanNow(*workspace);
    workspace->seenMarks().saveSeen();
    EXPECT_EQ(workspace->seenMarks().seen().keys(), QStringList{u"src/main.c"_s});
}

TEST_F(SeenTest, UnreadableMarksCountAsNone)
{
    m_defaults.setData(DefaultsKeys::codeSeen, "not json");
    write(u"README.md"_s, "# Changed\n");
    const auto workspace = openWorkspace();

    EXPECT_EQ(workspace->openTabs().selectedPath(), u"README.md"_s);
    EXPECT_EQ(workspace->seenMarks().seen().size(), 1);
}

TEST_F(SeenTest, TheFirstScanOpensTheFoldersOfChangedFiles)
{
    write(u"src/deep/new.c"_s, "int x;\n");
    const auto workspace = openWorkspace();

    EXPECT_EQ(workspace->treeFolders().expanded(), (QSet<QString>{u"src"_s, u"src/deep"_s}));
}

} // namespace
