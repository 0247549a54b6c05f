#include "code/workspace/handoff_store.h"
#include "code/workspace/turn_publish.h"
#include "platform/defaults.h"
#include "support/wait_until.h"

#include <QAtomicInt>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using WorkspacePublishKind = AgentHandoff::Published::Kind;

namespace {

// Publishers over one settings file whose push only counts its runs and
// ends each when the test lets it (`m_go`), with the outcome set; what they
// tell goes to `m_notice`.
class PublishTest : public testing::Test {
protected:
    std::unique_ptr<TurnPublish> makePublish()
    {
        auto publish = std::make_unique<TurnPublish>(HandoffStore::of(m_defaults), m_defaults);
        publish->tell = [this](const QString& notice, WorkspaceMessages::Lead lead) {
            m_notice = notice;
            m_lead = lead;
        };
        publish->publishBranch = [this](const AgentHandoff::Handoff&, const QString&, const QStringList&) {
            m_runs.fetchAndAddOrdered(1);
            m_started.release();
            m_go.acquire();
            const QMutexLocker lock(&m_mutex);
            return m_outcome;
        };
        return publish;
    }

    void record(const QString& path, const AgentHandoff::Handoff& handoff)
    {
        HandoffStore::of(m_defaults).set(path, handoff);
    }

    void setOutcome(const AgentHandoff::Published& outcome)
    {
        const QMutexLocker lock(&m_mutex);
        m_outcome = outcome;
    }

    bool started() { return waitUntil([this] { return m_started.tryAcquire(); }); }
    // Every push has ended and its result has been applied.
    static void settle()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    static AgentHandoff::Published failed(const QString& message) { return {.kind = WorkspacePublishKind::failed, .message = message}; }

    QTemporaryDir m_settings;
    Defaults m_defaults{m_settings.filePath(QStringLiteral("settings.ini"))};
    const QString m_path = u"/work/app-task"_s;
    const AgentHandoff::Handoff m_handoff{
        .branch = u"task"_s, .base = u"main"_s, .title = u"Glaze"_s, .remotePath = u"acme/widgets"_s};
    QAtomicInt m_runs;
    QSemaphore m_started;
    QSemaphore m_go;
    QMutex m_mutex;
    AgentHandoff::Published m_outcome{.kind = WorkspacePublishKind::nothingYet};
    std::optional<QString> m_notice;
    WorkspaceMessages::Lead m_lead = WorkspaceMessages::Lead::none;
};

TEST_F(PublishTest, TurnsDuringAPublishLeadToOneMoreInWhicheverWindow)
{
    record(m_path, m_handoff);
    auto first = makePublish();
    auto second = makePublish();
    setOutcome(failed(u"run 1"_s));
    first->publishAfterTurn(m_path);
    ASSERT_TRUE(started());
    // Other windows share the gate.
    first->publishAfterTurn(m_path);
    second->publishAfterTurn(m_path);
    first->publishAfterTurn(m_path);
    EXPECT_EQ(m_runs.loadAcquire(), 1);

    m_go.release();
    ASSERT_TRUE(started());
    EXPECT_EQ(m_notice, u"task wasn't pushed: run 1"_s);
    setOutcome(failed(u"run 2"_s));
    m_go.release();
    ASSERT_TRUE(waitUntil([&] { return m_notice == u"task wasn't pushed: run 2"_s; }));
    EXPECT_EQ(m_runs.loadAcquire(), 2);

    // Once idle, the next turn publishes at once.
    m_go.release();
    second->publishAfterTurn(m_path);
    ASSERT_TRUE(started());
    settle();
    EXPECT_EQ(m_runs.loadAcquire(), 3);
}

TEST_F(PublishTest, NothingWithoutARecordAndTheGateOpensAfterTheWindowWent)
{
    auto publish = makePublish();
    publish->publishAfterTurn(u"/work/plain"_s);
    record(m_path, m_handoff);
    publish->publishAfterTurn(m_path);
    ASSERT_TRUE(started());
    EXPECT_EQ(m_runs.loadAcquire(), 1);
    publish->publishAfterTurn(m_path);
    publish.reset();
    m_go.release();
    settle();

    // The run ended without its publisher, and the turn during it with it;
    // the next publisher's turn runs anew.
    auto next = makePublish();
    m_go.release();
    next->publishAfterTurn(m_path);
    ASSERT_TRUE(started());
    settle();
    EXPECT_EQ(m_runs.loadAcquire(), 2);
}

TEST_F(PublishTest, TheDraftIsOpenedOnceTheBranchIsOnOriginAndItsNumberKept)
{
    const struct {
        const char* name;
        AgentHandoff::Published outcome;
        AgentHandoff::Handoff handoff;
        TurnPublish::DraftOpened answer;
        bool forgetsFirst;
        int asked;
        std::optional<qint64> pullRequest;
        std::optional<QString> notice;
    } cases[] = {
        {"pushed", {.kind = WorkspacePublishKind::pushed}, m_handoff, 42, false, 1, 42, std::nullopt},
        {"up to date after a failed draft", {.kind = WorkspacePublishKind::upToDate}, m_handoff, 43, false, 1, 43, std::nullopt},
        {"the draft fails",
         {.kind = WorkspacePublishKind::pushed},
         m_handoff,
         std::unexpected(TurnPublish::DraftRefused{u"the forge said no."_s}),
         false,
         1,
         std::nullopt,
         u"The draft pull request for task wasn't opened: the forge said no."_s},
        {"not signed in to the forge",
         {.kind = WorkspacePublishKind::pushed},
         m_handoff,
         std::unexpected(TurnPublish::DraftRefused{u"Tavrin is not connected to GitHub yet."_s,
                                                   WorkspaceMessages::Lead::connections}),
         false,
         1,
         std::nullopt,
         u"The draft pull request for task wasn't opened: Tavrin is not connected to GitHub yet."_s},
        {"a draft already", {.kind = WorkspacePublishKind::pushed}, {.branch = u"task"_s, .base = u"main"_s, .remotePath = u"a/b"_s, .pullRequest = 7}, 8, false, 0, 7, std::nullopt},
        {"no forge path", {.kind = WorkspacePublishKind::pushed}, {.branch = u"task"_s, .base = u"main"_s}, 9, false, 0, std::nullopt, std::nullopt},
        {"nothing yet", {.kind = WorkspacePublishKind::nothingYet}, m_handoff, 10, false, 0, std::nullopt, std::nullopt},
        {"off its branch", {.kind = WorkspacePublishKind::offBranch, .branch = u"other"_s}, m_handoff, 11, false, 0, std::nullopt, std::nullopt},
        {"forgotten before the answer", {.kind = WorkspacePublishKind::pushed}, m_handoff, 12, true, 1, std::nullopt, std::nullopt},
    };
    m_go.release(int(std::size(cases)));
    auto publish = makePublish();
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        record(m_path, entry.handoff);
        m_notice.reset();
        m_lead = WorkspaceMessages::Lead::none;
        setOutcome(entry.outcome);
        int asked = 0;
        publish->openDraft = [&](const AgentHandoff::Handoff& handoff, CodingAgent agent,
                                   std::function<void(TurnPublish::DraftOpened)> answer) {
            ++asked;
            EXPECT_EQ(handoff, entry.handoff);
            EXPECT_EQ(agent, CodingAgent::claude);
            if (entry.forgetsFirst)
                HandoffStore::of(m_defaults).remove(m_path);
            answer(entry.answer);
        };
        publish->publishAfterTurn(m_path);
        settle();
        EXPECT_EQ(asked, entry.asked);
        EXPECT_EQ(HandoffStore::of(m_defaults).contains(m_path), !entry.forgetsFirst);
        EXPECT_EQ(HandoffStore::of(m_defaults).handoffs().value(m_path).pullRequest, entry.pullRequest);
        EXPECT_EQ(m_notice, entry.notice);
        // Only a refusal for want of a sign-in leads to Settings ▸ Connections.
        EXPECT_EQ(m_lead, entry.answer ? WorkspaceMessages::Lead::none : entry.answer.error().lead);
        HandoffStore::of(m_defaults).remove(m_path);
    }
}

} // namespace
