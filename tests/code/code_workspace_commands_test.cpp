/*
 * Covers the commands that focus the search, save and close tabs, or move a tab to its own window.
 * Questions to the user and new windows go through callbacks that the tests replace, so an answer
 * can be fixed in advance and the calls recorded. Many cases turn on two things: whether the tab
 * has unsaved edits, and whether a change on disk is holding its save back.
 */
#include "workspace_fixture.h"

#include "platform/defaults_keys.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

using CommandsTest = WorkspaceTest;

TEST_F(CommandsTest, FocusingTheSearchShowsTheSidebarOnItsSearchPanelEveryTime)
{
    // Hidden before the workspace is built, so that the sidebar showing later is the doing of
    // focusSearch.
    m_defaults.setBool(DefaultsKeys::codeShowsBrowser, false);
    CodeWorkspace workspace(m_defaults, Drafts(m_drafts.path()), timing());
    QSignalSpy told(&workspace, &CodeWorkspace::sidebarChanged);
    EXPECT_EQ(workspace.sidebarMode(), CodeWorkspace::SidebarMode::files);

    workspace.focusSearch();
    EXPECT_TRUE(workspace.layout().flag(CodeLayout::Flag::showsBrowser));
    EXPECT_EQ(m_defaults.boolValue(DefaultsKeys::codeShowsBrowser), true);
    EXPECT_EQ(workspace.sidebarMode(), CodeWorkspace::SidebarMode::search);
    // A running count rather than a flag: a second request takes it from 1 to 2, which a flag
    // already set could not show.
    EXPECT_EQ(workspace.searchFocus(), 1);

    // Asked again with the panel already there, the field still takes focus.
    const qsizetype before = told.count();
    workspace.focusSearch();
    EXPECT_EQ(workspace.searchFocus(), 2);
    EXPECT_GT(told.count(), before);
}

TEST_F(CommandsTest, SavingIsOfferedForAnEditedTabNoChangeOnDiskHoldsBack)
{
    using Stage = OutsideChange::Stage;
    struct Case {
        const char* name;
        bool edited;
        std::optional<Stage> outside;
        bool canSave;
    };
    // Saving needs an edit and no outside change still undecided: asking and waiting block it,
    // while merged and deleted do not.
    const QList<Case> cases{
        {"clean", false, std::nullopt, false},    {"edited", true, std::nullopt, true},
        {"asking", true, Stage::asking(), false}, {"waiting", true, Stage::waiting(), false},
        {"merged", true, Stage::merged(1), true}, {"deleted", true, Stage::deleted(), true},
    };
    const auto workspace = openWorkspace();
    EXPECT_FALSE(workspace->openTabs().canSave()) << "no tab";
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        OpenFile* tab = openTab(*workspace, u"README.md"_s);
        if (each.edited)
            tab->editor().edit(u"# Edited\n"_s);
        if (each.outside) {
            // This is a copy, so the new stage reaches the tab only through setDocument.
            CodeDocument document = tab->document();
            document.outside = OutsideChange{.stage = *each.outside};
            tab->setDocument(document);
        }
        EXPECT_EQ(workspace->openTabs().canSave(), each.canSave);
        workspace->openTabs().close(tab);
    }
}

TEST_F(CommandsTest, ClosingAnEditedTabAsksAndDoesWhatTheAnswerSays)
{
    using Answer = CodeWorkspace::SaveAnswer;
    struct Case {
        const char* name;
        Answer answer;
        bool closed;
        QByteArray onDisk;
        bool drafted;
    };
    // Cancel is the one answer that leaves the tab open and its draft in place. As the last case,
    // it hands that draft on to no other.
    const QList<Case> cases{
        {"save", Answer::save, true, "# Edited\n", false},
        {"don't save", Answer::dontSave, true, "# Readme\n", false},
        {"cancel", Answer::cancel, false, "# Readme\n", true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The save case leaves its edit on disk, so the file is written afresh for each case.
        write(u"README.md"_s, "# Readme\n");
        const auto workspace = openWorkspace();
        QStringList asked;
        workspace->tabSaving().confirmSave = [&](const QString& path) {
            asked.append(path);
            return each.answer;
        };
        OpenFile* clean = openTab(*workspace, u"src/main.c"_s);
        OpenFile* tab = openTab(*workspace, u"README.md"_s);
        tab->editor().edit(u"# Edited\n"_s);
        // The draft is written some time after the edit. Without this wait, finding no draft at
        // the end could mean it was not written yet instead of removed.
        ASSERT_TRUE(waitUntil([&] { return draft(u"README.md"_s).has_value(); }));
        // Puts another tab in front, so the check after a cancel shows that the asked tab was
        // brought forward.
        workspace->openTabs().select(clean);

        workspace->askToSave(tab);

        EXPECT_EQ(asked, QStringList{u"README.md"_s});
        EXPECT_EQ(workspace->openTabs().tab(u"README.md"_s) == nullptr, each.closed);
        EXPECT_EQ(read(u"README.md"_s), each.onDisk);
        EXPECT_EQ(draft(u"README.md"_s).has_value(), each.drafted);
        if (!each.closed) {
            EXPECT_EQ(workspace->openTabs().selectedPath(), u"README.md"_s);
        }

        // A clean tab closes without a question.
        workspace->askToSave(clean);
        // Still the one question from the edited tab.
        EXPECT_EQ(asked.size(), 1);
        EXPECT_EQ(workspace->openTabs().tab(u"src/main.c"_s), nullptr);
    }
}

TEST_F(CommandsTest, ClosingTheOtherTabsAsksAboutEachInTurn)
{
    write(u"a.txt"_s, "a\n");
    write(u"b.txt"_s, "b\n");
    const auto workspace = openWorkspace();
    QStringList asked;
    workspace->tabSaving().confirmSave = [&](const QString& path) {
        asked.append(path);
        return CodeWorkspace::SaveAnswer::cancel;
    };
    // Three edited tabs to ask about; the kept one stays unedited.
    for (const QString& path : {u"a.txt"_s, u"b.txt"_s, u"README.md"_s})
        openTab(*workspace, path)->editor().edit(u"edited\n"_s);
    OpenFile* kept = openTab(*workspace, u"src/main.c"_s);

    workspace->closeOtherTabs(kept);

    // Cancelling the first question did not stop the next.
    QStringList open;
    for (const OpenFile* tab : workspace->openTabs().tabs())
        open.append(tab->path());
    EXPECT_EQ(asked.size(), 3);
    // Compared as sets, since the order of the questions is not laid down. Together with the count
    // of three, this rules out a tab being asked about twice.
    EXPECT_EQ(QSet<QString>(asked.cbegin(), asked.cend()),
              QSet<QString>(open.cbegin(), open.cend()) - QSet{kept->path()});
    // Every answer was cancel, so the three edited tabs stay open beside the kept one.
    EXPECT_EQ(open.size(), 4);
}

TEST_F(CommandsTest, ATabMovesIntoAWindowOfItsOwnOnlyOnceSaved)
{
    const auto workspace = openWorkspace();
    QStringList windows;
    workspace->openLooseFile = [&](const QString& file) { windows.append(file); };
    OpenFile* tab = openTab(*workspace, u"README.md"_s);
    tab->editor().edit(u"# Mine\n"_s);
    // Changed on disk meanwhile: the save is held back, and so is the move.
    CodeDocument document = tab->document();
    document.outside = OutsideChange{.stage = OutsideChange::Stage::asking()};
    tab->setDocument(document);
    // The move saves first, and the asking stage blocks that save, so no window opens and the tab
    // remains.
    workspace->openInNewWindow(tab);
    EXPECT_TRUE(windows.isEmpty());
    ASSERT_NE(workspace->openTabs().tab(u"README.md"_s), nullptr);

    // With the outside change gone the same call goes through: the edit is saved, the window gets
    // the file's path and the tab closes.
    document.outside.reset();
    tab->setDocument(document);
    workspace->openInNewWindow(tab);
    EXPECT_EQ(windows, QStringList{file(u"README.md"_s)});
    EXPECT_EQ(workspace->openTabs().tab(u"README.md"_s), nullptr);
    EXPECT_EQ(read(u"README.md"_s), "# Mine\n");
}

} // namespace
