#include "agents/claude_sessions.h"
#include "agents/stub_program.h"
#include "app/menu_commands.h"
#include "bench/bench_code_section.h"
#include "bench/bench_window_root.h"
#include "bench/root_view.h"
#include "bench/section_area.h"
#include "bench/stand_in_forge_fixture.h"
#include "bench/turn_publishing.h"
#include "code/workspace/code_workspace.h"
#include "code/workspace/handoff_store.h"
#include "support/git_fixture.h"
#include "support/scoped_home.h"

#include <QSignalSpy>
#include <QThreadPool>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Two bench windows signed in to the GitHub stand-in as the project's login, a
// repository cloned from a bare origin with a worktree handed to the agent
// on "glaze", and a stub `claude` that commits in its folder and ends its
// turn as the agent's stop hook does.
class AgentTurnPublishTest : public StandInForgeFixture {
protected:
    void SetUp() override
    {
        StandInForgeFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        forges->signIn(u"t-gh"_s, u"octo"_s);
        forges->github.addRepository({u"acme"_s, u"widgets"_s, {u"octo"_s}, false, u"2026-03-01T10:00:00Z"_s, 0});
        forges->github.answerOperation(
            u"createPullRequest"_s,
            R"({"data":{"createPullRequest":{"pullRequest":{"number":12,"id":"PR12","url":null,"headRefOid":"h"}}}})");

        m_git.init(u"seed"_s);
        m_git.write(u"seed/README.md"_s, "# Widgets\n");
        m_git.commit(u"seed"_s, u"first"_s);
        m_git.git(m_git.root(), {u"clone"_s, u"--quiet"_s, u"--bare"_s, m_git.path(u"seed"_s), origin()});
        // Every update of origin's branches is logged, so pushes can be told.
        m_git.git(origin(), {u"config"_s, u"core.logAllRefUpdates"_s, u"always"_s});
        m_git.git(m_git.root(), {u"clone"_s, u"--quiet"_s, origin(), m_git.path(u"widgets"_s)});
        m_git.git(u"widgets"_s, {u"worktree"_s, u"add"_s, u"--quiet"_s, u"-b"_s, u"glaze"_s, worktree()});

        m_home.set("STUB_DIR", m_stubs.root());
        m_stubs.putFirstInLoginShell(m_home.root());
        m_stubs.addAgent(u"claude"_s, "printf 'int gear;\\n' > gear.c\n"
                                      "git add gear.c && git -c user.name=Agent -c user.email=agent@example.com "
                                      "commit --quiet -m gear\n"
                                      "printf finished > \"$TAVRIN_AGENT_STATE\"\n"
                                      "exec tail -f /dev/null\n");

        Project* project = addProject(u"Widgets"_s);
        addRemote(project, Provider::github);
        window = makeWindow();
        other = makeWindow();
        for (BenchWindowRoot* each : {window.get(), other.get()})
            code(*each).setProjects({project});
        // Counts the publishes of the app's one publisher.
        TurnPublish& publish = TurnPublishing::of(wide, *context);
        publish.publishBranch = [this, push = publish.publishBranch](
                                    const AgentHandoff::Handoff& handoff, const QString& worktree,
                                    const QStringList& tokens) {
            ++m_publishes;
            return push(handoff, worktree, tokens);
        };
        handoffs().set(worktree(), {.branch = u"glaze"_s,
                                    .base = u"main"_s,
                                    .title = u"Glaze the gears"_s,
                                    .remotePath = u"acme/widgets"_s});
    }

    void TearDown() override
    {
        bool stopped = false;
        ClaudeSessions::shared().stop(worktree(), [&] { stopped = true; });
        EXPECT_TRUE(waitUntil([&] { return stopped; }));
        window.reset();
        other.reset();
        StandInForgeFixture::TearDown();
    }

    std::unique_ptr<BenchWindowRoot> makeWindow()
    {
        return std::make_unique<BenchWindowRoot>(BenchWindow{.id = QUuid::createUuid(), .seed = std::nullopt},
                                                 windows, *context, clock, deploys,
                                                 MenuCommands::Actions{.quit = [] {}});
    }

    static BenchCodeSection& code(BenchWindowRoot& window) { return window.rootView().sectionArea()->code(); }
    BenchCodeSection& code() const { return code(*window); }
    QString origin() const { return m_git.path(u"origin.git"_s); }
    HandoffStore& handoffs() { return HandoffStore::of(defaults); }
    QString worktree() const { return m_git.path(u"glaze"_s); }

    ScopedHome m_home;
    GitFixture m_git;
    StubPrograms m_stubs;
    std::unique_ptr<BenchWindowRoot> window;
    // A second window, which hears of the same turn.
    std::unique_ptr<BenchWindowRoot> other;
    std::atomic<int> m_publishes = 0;
};

} // namespace

TEST_F(AgentTurnPublishTest, OneTurnPushesTheBranchOnceAndOpensOneDraft)
{
    // Both windows show their code sections, and both hear of the turn.
    code(*other).workspace();
    ClaudeSessions& agents = ClaudeSessions::shared();
    QSignalSpy ended(&agents, &ClaudeSessions::turnEnded);
    QSignalSpy announced(&agents, &ClaudeSessions::announce);
    agents.ensureSession(worktree(), CodingAgent::claude, u"Glaze the gears"_s);
    EXPECT_TRUE(code().workspace().agents().isAgentBusy(worktree()));

    const auto draftNumber = [&] { return code().workspace().handoffs().handoffs().value(worktree()).pullRequest; };
    ASSERT_TRUE(waitUntil([&] { return draftNumber().has_value(); }, std::chrono::seconds(60)));
    EXPECT_EQ(draftNumber(), 12);

    // Another pass over the same state file is no new turn.
    agents.poll(ClaudeSessions::Activity::background);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(ended.size(), 1);
    EXPECT_EQ(announced.size(), 1);
    EXPECT_EQ(m_publishes, 1);
    const QString head = m_git.git(u"glaze"_s, {u"rev-parse"_s, u"HEAD"_s});
    EXPECT_EQ(m_git.git(origin(), {u"rev-parse"_s, u"refs/heads/glaze"_s}), head);
    EXPECT_EQ(m_git.git(origin(), {u"reflog"_s, u"show"_s, u"--format=%H"_s, u"refs/heads/glaze"_s}), head)
        << "pushed once";
    const QList<QString> drafts = forges->github.documentsNaming(u"createPullRequest"_s);
    ASSERT_EQ(drafts.size(), 1);
    EXPECT_TRUE(drafts.first().contains(u"draft: true"_s))
        << drafts.first().toStdString();
    EXPECT_TRUE(drafts.first().contains(u"Glaze the gears"_s));
    EXPECT_FALSE(code().workspace().notice()) << code().workspace().notice()->toStdString();
}

// The window that showed its code section closed while the agent worked, and
// the one left never showed its own: the turn still pushes the branch and
// opens the draft.
TEST_F(AgentTurnPublishTest, ATurnIsPublishedWhenNoOpenWindowHasMadeItsWorkspace)
{
    code().workspace();
    window.reset();
    ASSERT_TRUE(CodeWorkspace::live().isEmpty());
    ClaudeSessions::shared().ensureSession(worktree(), CodingAgent::claude, u"Glaze the gears"_s);

    const auto draftNumber = [&] { return handoffs().handoffs().value(worktree()).pullRequest; };
    ASSERT_TRUE(waitUntil([&] { return draftNumber().has_value(); }, std::chrono::seconds(60)));
    EXPECT_EQ(draftNumber(), 12);
    EXPECT_EQ(m_git.git(origin(), {u"rev-parse"_s, u"refs/heads/glaze"_s}),
              m_git.git(u"glaze"_s, {u"rev-parse"_s, u"HEAD"_s}));
    EXPECT_EQ(forges->github.documentsNaming(u"createPullRequest"_s).size(), 1);
}
