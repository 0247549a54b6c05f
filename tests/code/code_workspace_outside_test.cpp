/*
 * Checks what happens to an open tab when something else changes its file. A clean tab follows the
 * disk. A dirty one gets an outside record, whose stage goes from asking to merged, by way of
 * waiting if the user lets the change settle first. Tests write to the checkout, wait for the
 * watcher's rescan to notice, and then call pollPass, mergeOutsideChange or reloadFromDisk. The
 * quiet time is measured against m_now, which the tests move forward by hand, while the rescans
 * are waited for in real time.
 */
#include "workspace_fixture.h"

#include "code/workspace/agent_at_work.h"
#include "support/odd_files.h"

#include <QProcess>

namespace {

// openEdited() has to come first in a test that uses m_workspace. Tests that need no agent open a
// workspace of their own.
class OutsideChangeTest : public WorkspaceTest {
protected:
    // A workspace with README.md open and edited on its first line, and an
    // agent at work on the checkout: what changes the file is the agent.
    OpenFile* openEdited()
    {
        // The unchanged lines in the middle keep an edit to the first line apart from a change to
        // the last, so the two can merge without a conflict.
        write(QStringLiteral("README.md"), "# Readme\n\nintro\n\nend\n");
        m_workspace = openWorkspace();
        // Answers for any path that an agent is working, which decides how the records, conflict
        // markers and undo steps name the other side.
        m_workspace->agents().agentAt = [](const QString&) { return AgentAtWork{.working = true}; };
        OpenFile* tab = openTab(*m_workspace, QStringLiteral("README.md"));
        tab->editor().edit(QStringLiteral("# My readme\n\nintro\n\nend\n"));
        return tab;
    }

    // Waits until the watcher's rescan has noticed the file's new content.
    void waitForRecord(OpenFile* tab) const
    {
        // ASSERT_TRUE needs a function that returns void, and a time-out ends this helper only,
        // not the test that called it.
        ASSERT_TRUE(waitUntil([&] { return tab->document().outside.has_value(); }));
    }

    // Stays null until openEdited() sets it.
    std::unique_ptr<CodeWorkspace> m_workspace;
};

TEST_F(OutsideChangeTest, ACleanTabFollowsTheFileAndStaysClean)
{
    const auto workspace = openWorkspace();
    OpenFile* tab = openTab(*workspace, QStringLiteral("README.md"));

    // The new content also switches to CRLF, so the tab has to take over the line ending along
    // with the text.
    write(QStringLiteral("README.md"), "# Rewritten\r\n");

    ASSERT_TRUE(waitUntil([&] { return tab->editor().text() == QStringLiteral("# Rewritten\n"); }));
    EXPECT_FALSE(tab->document().isDirty);
    EXPECT_FALSE(tab->document().outside.has_value());
    EXPECT_EQ(tab->document().disk, QStringLiteral("# Rewritten\n"));
    // New text from disk must not throw the reader back to the top.
    EXPECT_EQ(tab->editor().pending()->scroll, DiffEditorSurface::Scroll::kept);
    // Saved, it keeps the line breaks it was rewritten with.
    tab->editor().edit(QStringLiteral("# Rewritten\nmore\n"));
    ASSERT_TRUE(workspace->save(tab));
    EXPECT_EQ(read(QStringLiteral("README.md")), "# Rewritten\r\nmore\r\n");
}

TEST_F(OutsideChangeTest, ADirtyTabAsksThenWaitsThenMergesAfterTheQuietTime)
{
    OpenFile* tab = openEdited();
    write(QStringLiteral("README.md"), "# Readme\n\nintro\n\nthe end\n");
    waitForRecord(tab);
    // While the question is open, saving is refused, because it would write over the other side's
    // change.
    EXPECT_EQ(tab->document().outside->stage, OutsideChange::Stage::asking());
    EXPECT_FALSE(m_workspace->save(tab));

    CodeDocument waiting = tab->document();
    // Stands in for the user choosing to wait: the stage is changed in a copy of the document,
    // which is then set back on the tab.
    waiting.outside->stage = OutsideChange::Stage::waiting();
    tab->setDocument(waiting);
    // 4900 ms is just short of the quiet time, so the poll leaves the stage alone. The further 100
    // ms below make exactly 5000, which is enough to merge.
    m_now = m_now.addMSecs(4900);
    m_workspace->outsideChanges().pollPass();
    EXPECT_EQ(tab->document().outside->stage, OutsideChange::Stage::waiting());
    EXPECT_FALSE(m_workspace->save(tab));

    m_now = m_now.addMSecs(100);
    m_workspace->outsideChanges().pollPass();

    // The number in merged counts conflicts. My edit is on the first line and theirs on the last,
    // so there are none.
    EXPECT_EQ(tab->document().outside->stage, OutsideChange::Stage::merged(0));
    EXPECT_EQ(tab->editor().text(), QStringLiteral("# My readme\n\nintro\n\nthe end\n"));
    // The whole merge is a single named undo step.
    EXPECT_EQ(tab->editor().undoNames(), QStringList{QStringLiteral("Merge With the Agent's Changes")});
    // The merged text still has my heading, which the file on disk lacks, so there is something
    // left to save, and saving is allowed again.
    EXPECT_TRUE(tab->document().isDirty);
    EXPECT_TRUE(m_workspace->save(tab));
    EXPECT_EQ(read(QStringLiteral("README.md")), "# My readme\n\nintro\n\nthe end\n");
}

TEST_F(OutsideChangeTest, OverlappingEditsMergeIntoCountedConflictBlocks)
{
    OpenFile* tab = openEdited();
    // Both sides now change the first line, which can't be settled without the user.
    write(QStringLiteral("README.md"), "# Their readme\n\nintro\n\nend\n");
    waitForRecord(tab);

    // An explicit merge doesn't wait for the quiet time.
    m_workspace->mergeOutsideChange(tab);

    // One overlapping place gives one block, with my text above theirs. The lower marker names the
    // agent because one is at work.
    EXPECT_EQ(tab->document().outside->stage, OutsideChange::Stage::merged(1));
    EXPECT_TRUE(tab->editor().text()->startsWith(QStringLiteral("<<<<<<< Your changes\n# My readme\n=======\n# "
                                                                "Their readme\n>>>>>>> The agent's changes\n")));
}

// The same file open in two windows of one checkout, no agent at work on
// it: a save in one is a change on disk to the other, which names no agent
// in its record, its conflict markers or its undo step.
TEST_F(OutsideChangeTest, ASaveInAnotherWindowNamesNoAgentWhenNoneWorks)
{
    write(QStringLiteral("README.md"), "# Readme\n\nintro\n\nend\n");
    const auto saving = openWorkspace();
    const auto editing = openWorkspace();
    OpenFile* saved = openTab(*saving, QStringLiteral("README.md"));
    OpenFile* edited = openTab(*editing, QStringLiteral("README.md"));
    // This tab has to be dirty before the other window saves. A clean one would simply follow the
    // file and get no record.
    edited->editor().edit(QStringLiteral("# My readme\n\nintro\n\nend\n"));
    saved->editor().edit(QStringLiteral("# Their readme\n\nintro\n\nend\n"));
    ASSERT_TRUE(saving->save(saved));

    waitForRecord(edited);
    EXPECT_EQ(edited->document().outside->source, OutsideChange::Source::elsewhere);
    editing->mergeOutsideChange(edited);
    // The merge must keep the source it recorded and not ask again who made the change.
    EXPECT_EQ(edited->document().outside->source, OutsideChange::Source::elsewhere);
    EXPECT_TRUE(edited->editor().text()->startsWith(
        QStringLiteral("<<<<<<< Your changes\n# My readme\n=======\n# Their readme\n>>>>>>> The changes on disk\n")));
    EXPECT_EQ(edited->editor().undoNames(), QStringList{QStringLiteral("Merge With the Changes on Disk")});
}

TEST_F(OutsideChangeTest, AMergeThatEndsOnTheirTextLeavesTheTabClean)
{
    OpenFile* tab = openEdited();
    // The disk receives exactly the text the editor already holds, so both sides agree and the
    // merge has no conflict.
    write(QStringLiteral("README.md"), "# My readme\n\nintro\n\nend\n");
    waitForRecord(tab);

    m_workspace->mergeOutsideChange(tab);

    EXPECT_EQ(tab->document().outside->stage, OutsideChange::Stage::merged(0));
    // Clean means equal to the file on disk, even though the user typed the text.
    EXPECT_FALSE(tab->document().isDirty);
}

TEST_F(OutsideChangeTest, DiscardingShowsTheFileAndDropsTheDraft)
{
    OpenFile* tab = openEdited();
    // Waits for the draft to be stored first. Otherwise its absence at the end could just mean
    // that it was never written.
    ASSERT_TRUE(waitUntil([&] { return draft(QStringLiteral("README.md")).has_value(); }));
    write(QStringLiteral("README.md"), "# Theirs\n");
    waitForRecord(tab);

    m_workspace->reloadFromDisk(tab);

    EXPECT_EQ(tab->editor().text(), QStringLiteral("# Theirs\n"));
    EXPECT_FALSE(tab->document().isDirty);
    EXPECT_FALSE(tab->document().outside.has_value());
    EXPECT_FALSE(draft(QStringLiteral("README.md")).has_value());
}

TEST_F(OutsideChangeTest, AFileThatIsNotTextForAWhileIsNeverTakenForGone)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // The string is split after \x7f because the hex escape would otherwise take in the E that
    // follows. The length of 6 counts the two null bytes at the end.
    const QList<Case> cases{
        {"binary",
         QByteArray("\x7f"
                    "ELF\0\0",
                    6),
         CheckoutFiles::notTextMessage},
        {"too large", QByteArray(CheckoutFiles::maximumTextSize + 1, 'x'), CheckoutFiles::overSizeMessage},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Each round starts from text again, before its workspace opens.
        write(QStringLiteral("src/main.c"), "int x;\n");
        const auto workspace = openWorkspace();
        OpenFile* clean = openTab(*workspace, QStringLiteral("src/main.c"));

        write(QStringLiteral("src/main.c"), each.bytes);
        ASSERT_TRUE(waitUntil([&] { return clean->document().unreadable.has_value(); }));
        EXPECT_EQ(clean->document().unreadable, each.message);
        // A clean tab closes when its file is removed, so staying open shows that unreadable
        // content isn't taken for a removal.
        EXPECT_TRUE(workspace->openTabs().tabs().contains(clean));

        // Typing into what the editor still holds saves nothing over it.
        clean->editor().edit(QStringLiteral("int y;\n"));
        EXPECT_FALSE(clean->document().isDirty);
        workspace->save(clean);
        // The bytes on disk are what counts here, so the result of save isn't looked at.
        EXPECT_EQ(read(QStringLiteral("src/main.c")), each.bytes);

        // Once it is text again the tab shows it.
        write(QStringLiteral("src/main.c"), "int z;\n");
        ASSERT_TRUE(waitUntil([&] { return !clean->document().unreadable; }));
        EXPECT_EQ(clean->editor().text(), QStringLiteral("int z;\n"));
    }
}

TEST_F(OutsideChangeTest, AFileReplacedByAPipeSaysSoWithoutWaitingOnIt)
{
    write(QStringLiteral("src/main.c"), "int x;\n");
    const auto workspace = openWorkspace();
    OpenFile* clean = openTab(*workspace, QStringLiteral("src/main.c"));
    const QString pipe = file(QStringLiteral("src/main.c"));
    // A pipe can't be made at a path that is taken, so the file has to go first.
    ASSERT_TRUE(QFile::remove(pipe));
    ASSERT_TRUE(OddFiles::fifo(pipe));

    // Opening a pipe to read normally blocks until someone opens it to write, and nobody does
    // here. Reaching the message shows that the workspace looked at the kind of file without
    // waiting.
    ASSERT_TRUE(waitUntil([&] { return clean->document().unreadable.has_value(); }));
    EXPECT_EQ(clean->document().unreadable, QStringLiteral("“main.c” is not a regular file."));
    EXPECT_TRUE(workspace->openTabs().tabs().contains(clean));

    // The pipe has to go before the text is written, or the write would go to the pipe and not
    // make a regular file.
    ASSERT_TRUE(QFile::remove(pipe));
    write(QStringLiteral("src/main.c"), "int z;\n");
    ASSERT_TRUE(waitUntil([&] { return !clean->document().unreadable; }));
    EXPECT_EQ(clean->editor().text(), QStringLiteral("int z;\n"));
}

TEST_F(OutsideChangeTest, AWaitingMergeHoldsWhileTheFileIsNotText)
{
    OpenFile* tab = openEdited();
    write(QStringLiteral("README.md"), QByteArray(CheckoutFiles::maximumTextSize + 1, 'x'));
    // Content that can't be read still counts as an outside change and gets a record.
    waitForRecord(tab);
    CodeDocument waiting = tab->document();
    waiting.outside->stage = OutsideChange::Stage::waiting();
    tab->setDocument(waiting);

    // Six seconds are past the quiet time of five, so only the unreadable content can be holding
    // the merge back.
    m_now = m_now.addSecs(6);
    m_workspace->outsideChanges().pollPass();

    EXPECT_EQ(tab->document().outside->stage, OutsideChange::Stage::waiting());
    EXPECT_FALSE(m_workspace->save(tab));
    // The size shows that the refused save left the oversized file in place.
    EXPECT_EQ(read(QStringLiteral("README.md")).size(), CheckoutFiles::maximumTextSize + 1);
}

TEST_F(OutsideChangeTest, AnAgentRewritingTheFileKeepsPushingTheMergeBack)
{
    OpenFile* tab = openEdited();
    CodeDocument waiting = tab->document();
    // The agent writes a new version to a temporary file and moves it over
    // the old one, three times, as coding agents do.
    const QString script = QStringLiteral(R"(
for n in 1 2 3; do
  printf '# Readme\n\nintro\n\nend %s\n' "$n" > README.md.tmp
  mv README.md.tmp README.md
  echo "$n"
  read go
done
)");
    // The script and the test take turns. After each move the script prints its number and then
    // blocks in read, so no further version can appear until the test writes a line back.
    QProcess agent;
    agent.setWorkingDirectory(checkout());
    agent.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    ASSERT_TRUE(agent.waitForStarted());

    // The version noticed in the last round. Waiting for a different one proves that this round's
    // write was seen and not the one before.
    std::optional<ObjectID> seen;
    for (int round = 1; round <= 3; ++round) {
        ASSERT_TRUE(waitUntil([&] { return agent.canReadLine(); }));
        agent.readLine();
        ASSERT_TRUE(waitUntil([&] {
            return tab->document().outside && tab->document().outside->latest != seen &&
                   tab->document().outside->latest.has_value();
        }));
        seen = tab->document().outside->latest;
        // Each new version restarts the quiet time, since changedAt moves up to the current clock.
        EXPECT_EQ(tab->document().outside->changedAt, m_now);
        // The stage is set only once. The later rounds check that new writes leave it at waiting
        // and don't go back to asking.
        if (round == 1) {
            waiting = tab->document();
            waiting.outside->stage = OutsideChange::Stage::waiting();
            tab->setDocument(waiting);
        }
        // Four seconds pass between the agent's writes: never quiet long enough.
        m_now = m_now.addSecs(4);
        m_workspace->outsideChanges().pollPass();
        EXPECT_EQ(tab->document().outside->stage, OutsideChange::Stage::waiting());
        agent.write("go\n");
    }
    ASSERT_TRUE(agent.waitForFinished());

    // No write follows the third round, so its 4 seconds and this one make 5, and the merge goes
    // ahead.
    m_now = m_now.addSecs(1);
    m_workspace->outsideChanges().pollPass();

    EXPECT_EQ(tab->document().outside->stage, OutsideChange::Stage::merged(0));
    // The result joins my heading to the agent's last version, end 3; the two earlier versions
    // leave no trace.
    EXPECT_EQ(tab->editor().text(), QStringLiteral("# My readme\n\nintro\n\nend 3\n"));
}

} // namespace
