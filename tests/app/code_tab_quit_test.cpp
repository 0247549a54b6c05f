#include "app/save_before_quit.h"
#include "code/workspace_fixture.h"

namespace {

// Real workspaces on a real checkout with typed edits, asked about the way a
// quit asks.
class QuitWithCodeTabs : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        SaveBeforeQuit::codeTabs = &SaveBeforeQuit::codeTabEdits;
    }
    void TearDown() override { SaveBeforeQuit::codeTabs = nullptr; }

    // A workspace whose drafts would be written only long after a quit.
    std::unique_ptr<CodeWorkspace> slowDrafts()
    {
        CodeWorkspace::Timing slow = timing();
        slow.draftDelay = std::chrono::hours(1);
        auto workspace = std::make_unique<CodeWorkspace>(m_defaults, Drafts(m_drafts.path()), slow);
        workspace->openCheckout(checkout());
        EXPECT_TRUE(waitUntil([&] { return workspace->checkoutScan().scan().has_value(); }));
        return workspace;
    }
    SaveQuestion answering(QList<SaveAnswer> answers)
    {
        return [this, answers](const SavePrompt& prompt) mutable {
            m_asked.append(prompt.message + QStringLiteral(" / ") + prompt.informativeText);
            return answers.isEmpty() ? SaveAnswer::cancel : answers.takeFirst();
        };
    }

    QStringList m_asked;
};

// Save writes the file; Don't Save keeps the text as a draft at once, so a
// quit right after loses nothing; a tab edited back to its file is not asked
// about.
TEST_F(QuitWithCodeTabs, EachDifferingTabIsAskedAboutAndItsAnswerKeepsTheText)
{
    const auto workspace = slowDrafts();
    OpenFile* readme = openTab(*workspace, QStringLiteral("README.md"));
    OpenFile* main = openTab(*workspace, QStringLiteral("src/main.c"));
    readme->editor().edit(QStringLiteral("# Saved\n"));
    main->editor().edit(QStringLiteral("int main(void) { return 1; }\n"));
    const auto other = slowDrafts();
    OpenFile* back = openTab(*other, QStringLiteral("README.md"));
    back->editor().edit(QStringLiteral("# Gone\n"));
    back->editor().edit(QStringLiteral("# Readme\n"));

    EXPECT_TRUE(saveBeforeQuit(answering({SaveAnswer::save, SaveAnswer::dontSave})));

    EXPECT_EQ(m_asked, (QStringList{
                           QStringLiteral("Save your changes to README.md? / They are in the Code tab and not yet on disk."),
                           QStringLiteral("Save your changes to main.c? / They are in the Code tab and not yet on disk."),
                       }));
    EXPECT_EQ(read(QStringLiteral("README.md")), "# Saved\n");
    EXPECT_EQ(read(QStringLiteral("src/main.c")), "int main(void)\n{\n    return 0;\n}\n");
    const std::optional<Drafts::Draft> kept = draft(QStringLiteral("src/main.c"));
    ASSERT_TRUE(kept.has_value()) << "the text answered Don't Save was not kept";
    EXPECT_EQ(kept->text, QStringLiteral("int main(void) { return 1; }\n"));
    // The tab asked about last is the one shown.
    EXPECT_EQ(workspace->openTabs().selectedPath(), QStringLiteral("src/main.c"));
}

// Cancel stops the quit at once: nothing is written and no later tab or
// single-file window is asked about.
TEST_F(QuitWithCodeTabs, CancelKeepsEveryEditAndAsksNoFurther)
{
    const auto workspace = slowDrafts();
    OpenFile* readme = openTab(*workspace, QStringLiteral("README.md"));
    OpenFile* main = openTab(*workspace, QStringLiteral("src/main.c"));
    readme->editor().edit(QStringLiteral("# Edited\n"));
    main->editor().edit(QStringLiteral("int main(void) { return 2; }\n"));
    bool windowsAsked = false;
    SaveBeforeQuit::fileWindows = [&] {
        windowsAsked = true;
        return QList<UnsavedEdit>{};
    };

    EXPECT_FALSE(saveBeforeQuit(answering({SaveAnswer::cancel})));
    SaveBeforeQuit::fileWindows = nullptr;

    EXPECT_EQ(m_asked.size(), 1);
    EXPECT_FALSE(windowsAsked);
    EXPECT_EQ(read(QStringLiteral("README.md")), "# Readme\n");
    EXPECT_TRUE(readme->document().isDirty);
    EXPECT_TRUE(main->document().isDirty);
}

} // namespace
