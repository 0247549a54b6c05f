#include "workspace_fixture.h"

#include <QMutex>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

// A workspace whose syntax check is the test's own, recording the texts it
// was given.
class IssuesTest : public WorkspaceTest {
protected:
    // Checks still running belong to this fixture.
    void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }

    std::unique_ptr<CodeWorkspace> openChecked()
    {
        auto workspace = std::make_unique<CodeWorkspace>(m_defaults, Drafts(m_drafts.path()), timing());
        workspace->tabIssues().syntaxCheck = [this](const QString& text, const QString&, const QString&,
                                                    RepositoryTrust) {
            QMutexLocker lock(&m_mutex);
            m_checked.append(text);
            return m_result;
        };
        workspace->openCheckout(checkout());
        EXPECT_TRUE(waitUntil(
            [&] { return workspace->checkoutScan().scan().has_value() && !workspace->checkoutScan().isScanning(); }));
        return workspace;
    }

    QStringList checked()
    {
        QMutexLocker lock(&m_mutex);
        return m_checked;
    }

    // What the check gives from now on.
    void answer(const SyntaxCheckResult& result)
    {
        QMutexLocker lock(&m_mutex);
        m_result = result;
    }

    QMutex m_mutex;
    QStringList m_checked;
    SyntaxCheckResult m_result = SyntaxCheckResult::issues({});
};

TEST_F(IssuesTest, TypingChecksOnceAfterThePause)
{
    const auto workspace = openChecked();
    OpenFile* tab = openTab(*workspace, u"README.md"_s);
    ASSERT_TRUE(waitUntil([&] { return checked().size() == 1; }));

    tab->editor().edit(u"# Readme\na"_s);
    tab->editor().edit(u"# Readme\nab"_s);
    tab->editor().edit(u"# Readme\nabc"_s);
    ASSERT_TRUE(waitUntil([&] { return checked().size() >= 2; }));
    // A later edit's check comes after any the three edits started.
    tab->editor().edit(u"# Readme\nabcd"_s);
    ASSERT_TRUE(waitUntil([&] { return checked().contains(u"# Readme\nabcd"_s); }));

    EXPECT_EQ(checked(), (QStringList{u"# Readme\n"_s, u"# Readme\nabc"_s, u"# Readme\nabcd"_s}));
}

TEST_F(IssuesTest, EachResultSetsTheIssuesAndTheNote)
{
    const SyntaxIssue issue{.line = 2, .message = u"expected an expression"_s};
    struct Case {
        const char* name;
        QString path;
        SyntaxCheckResult result;
        QList<SyntaxIssue> issues;
        std::optional<QString> note;
    };
    const QList<Case> cases{
        {"issues", u"src/main.c"_s, SyntaxCheckResult::issues({issue}), {issue}, std::nullopt},
        {"no tool",
         u"src/main.c"_s,
         SyntaxCheckResult::unavailable(u"cc isn't installed."_s),
         {},
         u"cc isn't installed."_s},
        {"coloured, unchecked", u"src/main.c"_s, SyntaxCheckResult::unchecked(), {}, TabIssues::uncheckedNote},
        {"unknown kind", u"notes.unknownkind"_s, SyntaxCheckResult::unchecked(), {}, std::nullopt},
    };
    write(u"notes.unknownkind"_s, "text\n");
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        answer(each.result);
        const auto workspace = openChecked();
        OpenFile* tab = openTab(*workspace, each.path);
        ASSERT_TRUE(waitUntil([&] { return tab->issues() == each.issues && tab->checkNote() == each.note; }));
        EXPECT_EQ(tab->issueSource(), SyntaxIssue::Source::syntaxCheck);
    }
}

TEST_F(IssuesTest, AFileThatCannotBeEditedIsNeverChecked)
{
    write(u"blob.bin"_s, QByteArray("a\0b", 3));
    write(u"README.md"_s, "# Changed\n");
    const auto workspace = openChecked();
    openTab(*workspace, u"blob.bin"_s);
    // The readable file's check is the barrier.
    openTab(*workspace, u"README.md"_s);
    ASSERT_TRUE(waitUntil([&] { return checked().contains(u"# Changed\n"_s); }));

    EXPECT_FALSE(checked().contains(u"a"_s));
    EXPECT_EQ(checked().size(), 1);
}

TEST_F(IssuesTest, AMovedTabDropsItsIssuesAndIsCheckedAgain)
{
    const SyntaxIssue issue{.line = 1, .message = u"bad"_s};
    answer(SyntaxCheckResult::issues({issue}));
    const auto workspace = openChecked();
    OpenFile* tab = openTab(*workspace, u"src/main.c"_s);
    ASSERT_TRUE(waitUntil([&] { return !tab->issues().isEmpty(); }));
    const qsizetype before = checked().size();
    answer(SyntaxCheckResult::issues({}));

    ASSERT_TRUE(QFile::rename(file(u"src/main.c"_s), file(u"src/app.c"_s)));
    workspace->noteMoved(u"src/main.c"_s, u"src/app.c"_s);

    EXPECT_TRUE(tab->issues().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return checked().size() > before; }));
}

TEST_F(IssuesTest, TheFindingsReachTheEditorAndAreShownInTurn)
{
    const QList<SyntaxIssue> issues{{.line = 3, .message = u"one"_s},
                                    {.line = 5, .column = 1, .message = u"two"_s},
                                    {.line = 7, .column = 4, .message = u"three"_s}};
    answer(SyntaxCheckResult::issues(issues));
    const auto workspace = openChecked();
    OpenFile* tab = openTab(*workspace, u"src/main.c"_s);
    ASSERT_TRUE(waitUntil([&] { return tab->issues() == issues; }));
    EXPECT_EQ(tab->editor().pendingIssues(), issues);

    QList<DiffEditorProxy::Reveal> revealed;
    for (int click = 0; click < 4; ++click) {
        workspace->revealNextIssue();
        revealed.append(tab->editor().pendingReveal().value());
    }

    EXPECT_EQ(revealed, (QList<DiffEditorProxy::Reveal>{{3, {0, 1}}, {5, {0, 1}}, {7, {3, 1}}, {3, {0, 1}}}));
}

} // namespace
