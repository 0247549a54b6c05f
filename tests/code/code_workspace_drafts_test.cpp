#include "workspace_fixture.h"

#include "support/passed_time.h"

namespace {

using DraftRestoreTest = WorkspaceTest;

// Typing that never pauses for the draft's delay is written while it goes on:
// at every moment the draft holds all but the last two delays' typing.
TEST_F(DraftRestoreTest, SteadyTypingIsWrittenWhileItGoesOn)
{
    using namespace std::chrono_literals;
    PassedTime time;
    m_draftDelay = 1000ms;
    m_draftSleep = time.sleep();
    const auto workspace = openWorkspace();
    OpenFile* tab = openTab(*workspace, QStringLiteral("README.md"));
    const auto onDisk = [&] {
        Drafts::finishWrites();
        const std::optional<Drafts::Draft> kept = draft(QStringLiteral("README.md"));
        return kept ? kept->text : QString();
    };
    constexpr auto every = 300ms;
    QString typed = QStringLiteral("# Readme\n");
    QList<std::pair<std::chrono::milliseconds, QString>> keys;
    for (std::chrono::milliseconds now{}; now < 5s; now += every) {
        typed += u'x';
        tab->editor().edit(typed);
        keys.append({now, typed});
        time.pass(every);
        const QString kept = onDisk();
        for (const auto& [at, text] : std::as_const(keys)) {
            if (now + every - at >= 2 * m_draftDelay) {
                EXPECT_TRUE(kept.startsWith(text))
                    << "at " << (now + every).count() << " ms the draft lacks the key typed at " << at.count() << " ms";
            }
        }
    }
    time.pass(m_draftDelay);
    EXPECT_EQ(onDisk(), typed);
}

TEST_F(DraftRestoreTest, UnsavedEditsComeBackAfterARestart)
{
    {
        const auto workspace = openWorkspace();
        OpenFile* tab = nullptr;
        workspace->open(QStringLiteral("src/main.c"), CodeWorkspace::TabKind::preview);
        tab = workspace->openTabs().tab(QStringLiteral("src/main.c"));
        ASSERT_NE(tab, nullptr);
        for (int count = 1; count <= 10; ++count)
            tab->editor().edit(QStringLiteral("int main(void) { return %1; }\n").arg(count));
        // The burst is written once, after the last edit.
        EXPECT_FALSE(draft(QStringLiteral("src/main.c")).has_value());
        ASSERT_TRUE(waitUntil([&] { return draft(QStringLiteral("src/main.c")).has_value(); }));
        EXPECT_EQ(draft(QStringLiteral("src/main.c"))->text, QStringLiteral("int main(void) { return 10; }\n"));
        EXPECT_EQ(draft(QStringLiteral("src/main.c"))->disk, QStringLiteral("int main(void)\n{\n    return 0;\n}\n"));
        EXPECT_EQ(draft(QStringLiteral("src/main.c"))->savedAt, m_now);
    }

    const auto restarted = openWorkspace();

    OpenFile* tab = restarted->openTabs().tab(QStringLiteral("src/main.c"));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->editor().text(), QStringLiteral("int main(void) { return 10; }\n"));
    EXPECT_TRUE(tab->document().isDirty);
    EXPECT_FALSE(tab->isPreview());
    EXPECT_FALSE(tab->document().outside.has_value());
}

TEST_F(DraftRestoreTest, EditsUndoneOrSavedLeaveNoDraft)
{
    const auto workspace = openWorkspace();
    OpenFile* tab = openTab(*workspace, QStringLiteral("README.md"));
    tab->editor().edit(QStringLiteral("# Readme!\n"));
    ASSERT_TRUE(waitUntil([&] { return draft(QStringLiteral("README.md")).has_value(); }));

    tab->editor().edit(QStringLiteral("# Readme\n"));
    EXPECT_FALSE(tab->document().isDirty);
    ASSERT_TRUE(waitUntil([&] { return !draft(QStringLiteral("README.md")).has_value(); }));

    tab->editor().edit(QStringLiteral("# Saved\n"));
    ASSERT_TRUE(workspace->save(tab));
    EXPECT_FALSE(draft(QStringLiteral("README.md")).has_value());
    // The write the edit scheduled was cancelled by the save.
    ASSERT_TRUE(waitUntil([&] { return !tab->draftWrite().isPending(); }, std::chrono::milliseconds(500)));
    EXPECT_FALSE(draft(QStringLiteral("README.md")).has_value());
}

TEST_F(DraftRestoreTest, ADraftMeetsTheFileAsItIsNow)
{
    struct Case {
        const char* name;
        QByteArray fileNow;
        bool restored;
        bool asking;
    };
    const QList<Case> cases{
        // The file already holds the draft's text: nothing was unsaved.
        {"file holds the draft", "# Draft\n", false, false},
        {"file as the draft left it", "# Readme\n", true, false},
        // The file changed after the draft was written: the edits keep their
        // base and the tab asks.
        {"file changed since", "# Theirs\n", true, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Drafts(m_drafts.path())
            .save({QStringLiteral("README.md"), QStringLiteral("# Readme\n"), QStringLiteral("# Draft\n"), m_now},
                  checkout());
        write(QStringLiteral("README.md"), each.fileNow);

        const auto workspace = openWorkspace();

        OpenFile* tab = workspace->openTabs().tab(QStringLiteral("README.md"));
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->document().isDirty, each.restored);
        EXPECT_EQ(draft(QStringLiteral("README.md")).has_value(), each.restored);
        EXPECT_EQ(tab->document().outside.has_value(), each.asking);
        if (each.asking) {
            EXPECT_EQ(tab->document().disk, QStringLiteral("# Readme\n"));
            workspace->mergeOutsideChange(tab);
            EXPECT_EQ(
                tab->editor().text(),
                QStringLiteral("<<<<<<< Your changes\n# Draft\n=======\n# Theirs\n>>>>>>> The agent's changes\n"));
        }
        QFile::remove(Drafts(m_drafts.path()).folder(checkout()) + u'/' +
                      Drafts::fileName(QStringLiteral("README.md")) + QStringLiteral(".json"));
    }
}

} // namespace
