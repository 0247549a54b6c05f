#include "workspace_fixture.h"

#include "code/workspace/agent_signal.h"

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using Quote = AgentSignal::Quote;
using Source = SyntaxIssue::Source;

namespace {

class ShareTest : public WorkspaceTest {
protected:
    QString context(const CodeWorkspace& workspace, const QString& path,
                    const std::optional<LineSelection>& selection = std::nullopt) const
    {
        return AgentSignal::openFileContext(path, workspace.checkoutLabel(checkout()),
                                            workspace.checkoutScan().scan()->baseLabel, selection, {},
                                            Source::syntaxCheck, Quote::allowed);
    }
};

TEST_F(ShareTest, TheAgentIsToldOfTheSelectedFileAndItsSelection)
{
    const auto workspace = openWorkspace();
    OpenFile* tab = openTab(*workspace, u"src/main.c"_s);
    EXPECT_EQ(activeText(), context(*workspace, u"src/main.c"_s));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(AgentSignal::activeFilePath(checkout())).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const LineSelection selection{2, 3, u"{\n    return 0;"_s};
    workspace->activeFileShare().selectionChanged(tab, selection);
    EXPECT_EQ(activeText(), context(*workspace, u"src/main.c"_s, selection));
    EXPECT_TRUE(activeText().contains(u"They have selected lines 2\u20133:\n```\n{\n    return 0;\n```\n"_s));

    workspace->setBriefing(u"This checkout is the Tavrin project."_s);
    EXPECT_EQ(activeText(),
              u"This checkout is the Tavrin project.\n"_s + context(*workspace, u"src/main.c"_s, selection));
}

TEST_F(ShareTest, ClosingTheRepositoryTellsTheAgentNothingIsOpenAndEndsItsServers)
{
    const auto workspace = openWorkspace();
    workspace->setBriefing(u"This checkout is the Tavrin project."_s);
    openTab(*workspace, u"src/main.c"_s);
    ASSERT_NE(workspace->languageTools().servers(), nullptr);

    workspace->repositories().closeRepository();

    EXPECT_EQ(activeText(), u"This checkout is the Tavrin project.\n"_s);
    EXPECT_EQ(workspace->languageTools().servers(), nullptr);
}

TEST_F(ShareTest, NothingIsSharedWhenSwitchedOffOrWithCodex)
{
    const auto workspace = openWorkspace();
    openTab(*workspace, u"src/main.c"_s);

    workspace->setSharesActiveFile(false);
    EXPECT_EQ(activeText(), QString());

    workspace->setSharesActiveFile(true);
    EXPECT_NE(activeText(), QString());
    workspace->setAgent(CodingAgent::codex, checkout());
    workspace->activeFileShare().shareActiveFile();
    EXPECT_EQ(activeText(), QString());
}

TEST_F(ShareTest, ASelectionElsewhereIsKeptButNotShared)
{
    const auto workspace = openWorkspace();
    OpenFile* other = openTab(*workspace, u"README.md"_s);
    openTab(*workspace, u"src/main.c"_s);
    const QString shared = activeText();

    workspace->activeFileShare().selectionChanged(other, LineSelection{1, 1, u"# Readme"_s});

    EXPECT_EQ(other->selection(), (LineSelection{1, 1, u"# Readme"_s}));
    EXPECT_EQ(activeText(), shared);
}

TEST_F(ShareTest, AMentionNamesTheFileAndItsLinesInEachAgentsForm)
{
    const auto workspace = openWorkspace();
    EXPECT_EQ(workspace->fileMention(CodingAgent::claude), std::nullopt);
    OpenFile* tab = openTab(*workspace, u"src/main.c"_s);
    struct Case {
        std::optional<LineSelection> selection;
        QString claude;
        QString codex;
    };
    const QList<Case> cases{
        {std::nullopt, u"@src/main.c "_s, u"@src/main.c "_s},
        {LineSelection{7, 7, u"x"_s}, u"@src/main.c#7 "_s, u"@src/main.c (line 7) "_s},
        {LineSelection{12, 18, u"x"_s}, u"@src/main.c#12-18 "_s, u"@src/main.c (lines 12-18) "_s},
    };
    for (const Case& each : cases) {
        workspace->activeFileShare().selectionChanged(tab, each.selection);
        EXPECT_EQ(workspace->fileMention(CodingAgent::claude), each.claude);
        EXPECT_EQ(workspace->fileMention(CodingAgent::codex), each.codex);
    }
}

TEST(OpenFileContextTest, QuotesShortSelectionsOfTrackedFilesAndListsTenFindings)
{
    const LineSelection longSelection{1, 2, QString(4001, u'x')};
    const QString unquoted = AgentSignal::openFileContext(u"a.ts"_s, u"main"_s, std::nullopt, longSelection, {},
                                                          Source::syntaxCheck, Quote::allowed);
    EXPECT_EQ(unquoted, u"The user has a.ts open in Tavrin's diff view: the working copy in main.\n"
                        u"They have selected lines 1\u20132.\n"
                        u"When they say \"this file\", \"this\" or \"here\", that is what they mean.\n"_s);
    const QString ignored = AgentSignal::openFileContext(
        u"a.ts"_s, u"main"_s, std::nullopt, LineSelection{3, 3, u"short"_s}, {}, Source::syntaxCheck, Quote::withheld);
    EXPECT_TRUE(ignored.contains(u"They have selected line 3.\n"_s));
    EXPECT_FALSE(ignored.contains(u"short"_s));

    QList<SyntaxIssue> issues(11, SyntaxIssue{.line = 4, .column = 2, .message = u"bad"_s});
    issues.prepend(
        SyntaxIssue{.line = 1, .column = 5, .message = u"unused"_s, .severity = SyntaxIssue::Severity::warning});
    const QString server = AgentSignal::openFileContext(u"a.ts"_s, u"main"_s, u"HEAD"_s, std::nullopt, issues,
                                                        Source::languageServer, Quote::allowed);
    EXPECT_TRUE(server.contains(u"The language server finds 11 errors, 1 warning in it, as it is now:\n"
                                u"- warning, line 1, column 5: unused\n- line 4, column 2: bad\n"_s));
    EXPECT_EQ(server.count(u"\n- "_s), 10);
    const QString check = AgentSignal::openFileContext(u"a.ts"_s, u"main"_s, u"HEAD"_s, std::nullopt, issues.first(1),
                                                       Source::syntaxCheck, Quote::allowed);
    EXPECT_TRUE(
        check.contains(u"Tavrin's syntax check finds an error in it, as it is now:\n- line 1, column 5: unused\n"_s));
}

} // namespace
