/*
 * Checks how requests for a folder, branch, terminal command, file or checkout, and links from
 * outside, reach the code section of the window they were made in. A test puts a request into one
 * window's AppState, then checks that the request was taken, which checkout the workspace shows
 * and, where it matters, that the other window was left alone. The repositories are real ones made
 * with git, and both windows are built over the same context, so a repository linked in the first
 * can be found from the second. Checks right after a setter expect the work to be done when it
 * returns; terminal text, file tabs and the language tools answer are waited for.
 */
#include "app/app_state.h"
#include "app/menu_commands.h"
#include "app/tavrin_link.h"
#include "app/tavrin_scene_root.h"
#include "bench/bench_code_section.h"
#include "bench/bench_fixture.h"
#include "bench/bench_screens.h"
#include "bench/bench_window_root.h"
#include "bench/code_link_prompt.h"
#include "bench/root_view.h"
#include "bench/section_area.h"
#include "code/workspace/checkout_path.h"
#include "code/workspace/code_workspace.h"
#include "codeview/code_welcome.h"
#include "platform/log_ring.h"
#include "platform/signed_grants.h"
#include "platform/uuid_text.h"
#include "support/git_fixture.h"
#include "support/scoped_home.h"
#include "support/secret_service_test.h"
#include "terminal/shell_session.h"
#include "terminal/terminal_screen.h"
#include "terminal/terminal_sessions.h"
#include "ui/accent_button.h"
#include "ui/modal_shell.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Two bench windows over one store, and a repository whose "origin" is
// acme/widgets with a worktree on the branch "glaze".
class CodeHandoffTest : public BenchFixture {
protected:
    // Installed before SetUp makes the windows, so that what they log can be read back through
    // LogRing::lines().
    CodeHandoffTest() { LogRing::install(); }

    void SetUp() override
    {
        m_git.init(u"widgets"_s);
        m_git.write(u"widgets/README.md"_s, "# Widgets\n");
        m_git.write(u"widgets/src/gear.c"_s, "int gear;\n");
        m_git.commit(u"widgets"_s, u"first"_s);
        // This ties the folder to the name acme/widgets that the requests use. Adding a remote
        // only records the address and fetches nothing.
        m_git.git(repository(), {u"remote"_s, u"add"_s, u"origin"_s, u"https://github.com/acme/widgets.git"_s});
        // The new branch starts at HEAD, so the commit has to come first. The worktree lies beside
        // the repository, which stays on its own branch; the two paths tell the tests which
        // checkout was opened.
        m_git.git(repository(), {u"worktree"_s, u"add"_s, u"--quiet"_s, u"-b"_s, u"glaze"_s, m_git.path(u"glaze"_s)});
        first = makeWindow();
        second = makeWindow();
    }

    // Each window gets a fresh id and no seed, but shares the window list, context, clock and
    // deploys with the other, as two windows of one running app would.
    std::unique_ptr<BenchWindowRoot> makeWindow()
    {
        auto window = std::make_unique<BenchWindowRoot>(BenchWindow{.id = QUuid::createUuid(), .seed = std::nullopt},
                                                        windows, *context, clock, deploys,
                                                        MenuCommands::Actions{.quit = [] {}});
        // The unique_ptr owns the window. If closing also deleted it, the pointer would delete it
        // a second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return window;
    }

    // Reaching the section this way does not make its view, so a test can ask isMade() without
    // changing the answer.
    static BenchCodeSection& code(BenchWindowRoot& window) { return window.rootView().sectionArea()->code(); }
    QString repository() const { return m_git.path(u"widgets"_s); }
    // Links the repository in the first window, as the user would once.
    void linkRepository()
    {
        code(*first).workspace().repositories().addRepository(repository());
        // Adding the repository has to yield the link by itself; tests that name acme/widgets from
        // the second window depend on it.
        ASSERT_EQ(code(*first).workspace().repoLinks().links().size(), 1);
    }

    // The home and the repositories are declared before the windows and so outlive them: no window
    // is left open over folders that are already removed.
    ScopedHome m_home;
    GitFixture m_git;
    std::unique_ptr<BenchWindowRoot> first;
    std::unique_ptr<BenchWindowRoot> second;
};

} // namespace

TEST_F(CodeHandoffTest, TheCodeSectionIsMadeOnceAndKeptAcrossSections)
{
    AppState& state = first->state();
    EXPECT_FALSE(code(*first).isMade());
    state.openSection(BenchSection::code);
    // The section change is applied by an explicit refresh, so the checks need not wait for the
    // event loop.
    first->rootView().refresh();
    CodeView* view = code(*first).madeView();
    ASSERT_TRUE(view);
    EXPECT_EQ(first->rootView().sectionArea()->content(), view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->welcome()->isVisible());

    state.openSection(BenchSection::planning);
    first->rootView().refresh();
    EXPECT_FALSE(view->isVisible());
    state.openSection(BenchSection::code);
    first->rootView().refresh();
    // The same pointer after a visit to another section shows that the view was hidden and not
    // rebuilt, which would lose its state.
    EXPECT_EQ(code(*first).madeView(), view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(code(*second).isMade());
}

TEST_F(CodeHandoffTest, AFolderRequestLinksTheFolderInItsOwnWindowAndRemembersIt)
{
    AppState& state = second->state();
    state.codeRequests().setFolderRequest(QUrl::fromLocalFile(repository()));
    // A request is a one-time message: it is cleared once taken, so reading it back right after
    // setting it gives nothing.
    EXPECT_FALSE(state.codeRequests().folderRequest());
    EXPECT_EQ(state.place().benchSection(), BenchSection::code);
    ASSERT_TRUE(code(*second).workspace().checkout());
    EXPECT_TRUE(CheckoutPath::samePath(*code(*second).workspace().checkout(), repository()));
    EXPECT_FALSE(code(*first).isMade());
    EXPECT_EQ(first->state().place().benchSection(), BenchSection::planning);
    // The window keeps the repository it shows in its own memory.
    ASSERT_TRUE(state.place().memory());
    const std::optional<QJsonValue> remembered = state.place().memory()->value(u"codeRepo");
    ASSERT_TRUE(remembered);
    // The memory holds the repository's id as text, not its path.
    EXPECT_EQ(parseUuid(remembered->toString()), code(*second).workspace().repositoryCheckouts().repoID());
}

// The answer whether a repository may run language tools is signed with the
// app's grants and holds in every window that opens the repository.
TEST_F(CodeHandoffTest, TheLanguageToolsAnswerIsKeptForEveryWindow)
{
    requireSecretService();
    // A skip or fatal failure inside a helper returns only from that helper, so the test has to
    // check for both and leave by itself.
    if (IsSkipped() || HasFatalFailure())
        return;
    SignedGrants grants(freshTestKeychain());
    wide.setGrants(&grants);
    // The grants live on this test's stack while wide belongs to the fixture. The guard is
    // declared after them and so runs first, leaving wide without a pointer to a destroyed object.
    const auto unset = qScopeGuard([this] { wide.setGrants(nullptr); });
    const auto openIn = [this](BenchWindowRoot& window) -> LanguageTools& {
        window.state().codeRequests().setFolderRequest(QUrl::fromLocalFile(repository()));
        return code(window).workspace().languageTools();
    };
    LanguageTools& asked = openIn(*second);
    // Waiting for "undecided" first shows that no answer was there before, so the one the other
    // window sees later must come from the call below.
    ASSERT_TRUE(waitUntil([&] { return asked.answer() == LanguageTrust::Answer::undecided; }));
    asked.setAnswer(LanguageTrust::Answer::allowed);

    LanguageTools& other = openIn(*first);
    EXPECT_TRUE(waitUntil([&] { return other.answer() == LanguageTrust::Answer::allowed; }));
    // A newly built LanguageTrust over the same defaults and grants finds the answer too, so it is
    // stored and not just held by the open windows.
    EXPECT_EQ(LanguageTrust(defaults, grants).answer(*other.trustKey()), LanguageTrust::Answer::allowed);
}

TEST_F(CodeHandoffTest, ACodeRequestOpensTheLinkedRepositoryOnTheBranchsCheckoutWithoutRunningAnything)
{
    linkRepository();
    AppState& state = second->state();
    // Kept for comparison: a request may choose a checkout but must not move the commit or branch
    // of one.
    const QString head = m_git.git(repository(), {u"rev-parse"_s, u"HEAD"_s});
    // The capitals differ from the origin's "acme/widgets" on purpose; the name has to match
    // regardless of case.
    state.codeRequests().setCodeRequest(CodeRequests::Request{u"ACME/Widgets"_s, u"glaze"_s});
    EXPECT_FALSE(state.codeRequests().codeRequest());
    CodeWorkspace& workspace = code(*second).workspace();
    EXPECT_FALSE(workspace.notice());
    ASSERT_TRUE(workspace.checkout());
    EXPECT_TRUE(CheckoutPath::samePath(*workspace.checkout(), m_git.path(u"glaze"_s)));
    // Neither checkout moved.
    EXPECT_EQ(m_git.git(repository(), {u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s}), u"main"_s);
    EXPECT_EQ(m_git.git(repository(), {u"rev-parse"_s, u"HEAD"_s}), head);

    // A branch git would take for an option is refused before the workspace.
    state.codeRequests().setCodeRequest(CodeRequests::Request{u"acme/widgets"_s, u"--upload-pack=touch /tmp/x"_s});
    // The refused request is still cleared, and the workspace stays on the glaze checkout with no
    // notice.
    EXPECT_FALSE(state.codeRequests().codeRequest());
    EXPECT_TRUE(CheckoutPath::samePath(*workspace.checkout(), m_git.path(u"glaze"_s)));
    EXPECT_FALSE(workspace.notice());

    // A branch no checkout is on: said, and nothing is made for it.
    state.codeRequests().setCodeRequest(CodeRequests::Request{u"acme/widgets"_s, u"kiln-wash"_s});
    EXPECT_TRUE(workspace.notice() && workspace.notice()->contains(u"kiln-wash"_s));
    // With --verify and --quiet, git exits with 1 and prints nothing when the ref does not exist,
    // so this shows that no branch was created.
    EXPECT_EQ(m_git.run(repository(), {u"rev-parse"_s, u"--verify"_s, u"--quiet"_s, u"refs/heads/kiln-wash"_s}).status,
              1);
}

// A command for a terminal opens a new shell in the checkout, shows the
// terminals and types the command there with its line breaks as blanks; it
// runs only when the user presses Return.
TEST_F(CodeHandoffTest, ATerminalCommandIsTypedIntoANewShellOfTheCheckoutAndNotRun)
{
    linkRepository();
    // The file appears only if the shell really runs the touch command.
    const QString marker = m_git.path(u"ran"_s);
    second->state().codeRequests().setCodeRequest(
        CodeRequests::Request{.remotePath = u"acme/widgets"_s, .terminalCommand = u"touch "_s + marker + u"\nls"_s});
    CodeWorkspace& workspace = code(*second).workspace();
    ASSERT_TRUE(workspace.checkout());
    EXPECT_TRUE(workspace.layout().flag(CodeLayout::Flag::showsTerminal));
    const QList<ShellSession*> shells = TerminalSessions::shared().sessions(*workspace.checkout());
    ASSERT_EQ(shells.size(), 1);
    const TerminalScreen& screen = shells.first()->terminal().screen();
    // Looks through every row, because the shell's prompt decides where the command lands.
    const auto shows = [&] {
        for (int line = 0; line < screen.rows(); ++line)
            if (screen.lineText(line).contains(u"touch "_s + marker + u" ls"_s))
                return true;
        return false;
    };
    // The wait has to come before the check on the marker: until the text is on the screen, a
    // missing file would prove nothing.
    ASSERT_TRUE(waitUntil(shows)) << "the command was not typed";
    EXPECT_FALSE(QFile::exists(marker)) << "the command ran without Return";
    // The sessions are shared and not owned by the window, so the shell is ended here and does not
    // stay listed for the checkout.
    shells.first()->end();
}

TEST_F(CodeHandoffTest, AHandOverWithNoCloneIsLoggedAndTheCoverTakenDown)
{
    AppState& state = first->state();
    // The cover is put up first, so that the failed request has something to take down.
    state.handover().showHandover(u"Glaze the tiles"_s);
    AgentHandoff::Brief brief;
    brief.title = u"Glaze the tiles"_s;
    brief.branch = u"glaze"_s;
    state.codeRequests().setCodeRequest(
        CodeRequests::Request{u"acme/unknown"_s, std::nullopt, std::nullopt, std::nullopt, brief});
    EXPECT_FALSE(state.handover().handingOver());
    EXPECT_FALSE(state.codeRequests().codeRequest());
    // The notice begins with the same words that the log line below repeats after its own opening,
    // so the user and the log are given one reason.
    EXPECT_TRUE(code(*first).workspace().notice()->startsWith(u"There's no clone of acme/unknown"_s));
    const QList<LogRing::Line> lines = LogRing::lines();
    EXPECT_TRUE(std::ranges::any_of(lines, [](const LogRing::Line& line) {
        return line.category == u"handoff"_s && line.level == LogRing::Level::Error &&
               line.message.contains(u"Not handed over \u2014 Code couldn't find the clone: There's no clone"_s);
    }));
}

TEST_F(CodeHandoffTest, AFileRequestOpensItsFileInATabOfItsWindow)
{
    AppState& state = first->state();
    // The file is given twice, as a full address and as a path within the checkout. The tab is
    // known by the second, "src/gear.c". Checkout and repository are the same folder here because
    // the main working tree is used.
    state.codeRequests().setFileRequest(FileRequest{.file = QUrl::fromLocalFile(repository() + u"/src/gear.c"_s),
                                                    .checkout = QUrl::fromLocalFile(repository()),
                                                    .repository = QUrl::fromLocalFile(repository()),
                                                    .path = u"src/gear.c"_s});
    EXPECT_FALSE(state.codeRequests().fileRequest());
    EXPECT_EQ(state.place().benchSection(), BenchSection::code);
    CodeWorkspace& workspace = code(*first).workspace();
    // The section switches at once, but the tab is selected later, so only this check waits.
    EXPECT_TRUE(waitUntil([&] { return workspace.openTabs().selectedPath() == u"src/gear.c"_s; }));
    EXPECT_FALSE(code(*second).isMade());
}

TEST_F(CodeHandoffTest, ACheckoutRequestShowsItWithTheAgentPane)
{
    linkRepository();
    AppState& state = first->state();
    // This request names the checkout by its path, so no remote or branch has to be looked up.
    state.codeRequests().setCodeCheckoutRequest(m_git.path(u"glaze"_s));
    EXPECT_FALSE(state.codeRequests().codeCheckoutRequest());
    CodeWorkspace& workspace = code(*first).workspace();
    EXPECT_TRUE(CheckoutPath::samePath(*workspace.checkout(), m_git.path(u"glaze"_s)));
    EXPECT_TRUE(workspace.layout().flag(CodeLayout::Flag::showsClaude));
    state.codeRequests().setMergedBranch(
        CodeRequests::MergedBranch{u"acme/widgets"_s, u"glaze"_s, u"abc"_s, u"refs/heads/glaze"_s});
    EXPECT_FALSE(state.codeRequests().mergedBranch());
}

TEST_F(CodeHandoffTest, ACodeLinkAsksFirstAndOpensOnlyWhenConfirmed)
{
    linkRepository();
    AppState& state = second->state();
    // Looked up anew on each call, since every link brings up its own prompt; null means that none
    // exists.
    const auto shell = [&] { return second->findChild<ModalShell*>(u"codeLinkPrompt"_s); };
    // Declined three ways: nothing reaches the code section.
    const std::function<void(ModalShell&)> declines[] = {
        [](ModalShell& prompt) {
            QTest::mouseClick(prompt.findChild<QuietButton*>(u"declineCodeLink"_s), Qt::LeftButton);
        },
        [](ModalShell& prompt) { QTest::keyClick(&prompt, Qt::Key_Escape); },
        [](ModalShell& prompt) { prompt.dismiss(); },
    };
    // The same link is opened on each pass, so a declined link must not keep a later one from
    // asking again.
    for (const auto& decline : declines) {
        state.openLink(TavrinLink::code(u"acme/widgets"_s, u"glaze"_s));
        ASSERT_NE(shell(), nullptr);
        EXPECT_EQ(shell()->findChild<StyledLabel*>(u"codeLinkQuestion"_s)->text(),
                  CodeLinkPrompt::question(u"acme/widgets"_s, u"glaze"_s));
        decline(*shell());
        EXPECT_EQ(state.codeRequests().pendingCodeLink(), std::nullopt);
        // The pending link is cleared at once, but the prompt may take longer to go. Waiting until
        // it is hidden or deleted keeps the next pass from finding the old one.
        EXPECT_TRUE(waitUntil([&] { return !shell() || !shell()->isVisible(); }));
    }
    EXPECT_EQ(state.place().benchSection(), BenchSection::planning);
    EXPECT_FALSE(code(*second).isMade());

    state.openLink(TavrinLink::code(u"acme/widgets"_s, u"glaze"_s));
    // Confirming leads to the same end as a code request: the linked repository, shown at the
    // checkout that is on the branch.
    QTest::mouseClick(shell()->findChild<AccentButton*>(u"confirmCodeLink"_s), Qt::LeftButton);
    EXPECT_EQ(state.place().benchSection(), BenchSection::code);
    ASSERT_TRUE(code(*second).workspace().checkout());
    EXPECT_TRUE(CheckoutPath::samePath(*code(*second).workspace().checkout(), m_git.path(u"glaze"_s)));
}

TEST_F(CodeHandoffTest, RendersTheQuestion)
{
    QWidget layer;
    TavrinSceneRoot root(layer, wide);
    layer.resize(720, 420);
    layer.show();
    // The prompt is built over a plain widget and not a whole window, so the picture holds just
    // the question. It follows the first window's state, where the link is opened next, and being
    // declared after the layer it is destroyed before it.
    CodeLinkPrompt prompt(first->state(), layer);
    first->state().openLink(TavrinLink::code(u"acme/widgets"_s, u"feature/glaze"_s));
    renderBenchScreens(layer, wide, u"code-link-prompt"_s);
}
