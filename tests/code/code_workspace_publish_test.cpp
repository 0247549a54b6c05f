#include "code/workspace/code_workspace.h"
#include "platform/defaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Workspaces whose after-turn publish only records its runs; the test ends
// each run by hand.
class PublishTest : public testing::Test {
protected:
    std::unique_ptr<CodeWorkspace> makeWorkspace()
    {
        auto workspace = std::make_unique<CodeWorkspace>(m_defaults, Drafts(m_drafts.path()));
        for (const char* path : {"/work/app-task", "/work/closing"})
            workspace->handoffs().set(QString::fromLatin1(path), {.branch = u"task"_s, .base = u"main"_s});
        workspace->afterTurn = [this](const QString& path, CodingAgent, std::function<void()> finished) {
            m_runs.append(path);
            m_running.append(std::move(finished));
        };
        return workspace;
    }

    void finishOldest() { m_running.takeFirst()(); }

    QTemporaryDir m_drafts;
    QTemporaryDir m_settings;
    Defaults m_defaults{m_settings.filePath(QStringLiteral("settings.ini"))};
    QStringList m_runs;
    QList<std::function<void()>> m_running;
};

TEST_F(PublishTest, TurnsDuringAPublishLeadToOneMore)
{
    const QString path = QStringLiteral("/work/app-task");
    auto first = makeWorkspace();
    auto second = makeWorkspace();

    first->publishAfterTurn(path);
    // Other windows share the gate.
    first->publishAfterTurn(path);
    second->publishAfterTurn(path);
    first->publishAfterTurn(path);
    EXPECT_EQ(m_runs, QStringList{path});

    finishOldest();
    EXPECT_EQ(m_runs, (QStringList{path, path}));
    finishOldest();
    EXPECT_EQ(m_runs.size(), 2);
    EXPECT_TRUE(m_running.isEmpty());

    // Once idle, the next turn publishes at once.
    second->publishAfterTurn(path);
    EXPECT_EQ(m_runs.size(), 3);
    finishOldest();
}

TEST_F(PublishTest, NothingWithoutARecordOrAfterTheWindowWent)
{
    auto workspace = makeWorkspace();
    workspace->publishAfterTurn(QStringLiteral("/work/plain"));
    EXPECT_TRUE(m_runs.isEmpty());

    const QString path = QStringLiteral("/work/closing");
    workspace->publishAfterTurn(path);
    workspace->publishAfterTurn(path);
    workspace.reset();
    finishOldest();
    EXPECT_EQ(m_runs, QStringList{path});

    // The gate is open again for the next window.
    auto next = makeWorkspace();
    next->publishAfterTurn(path);
    EXPECT_EQ(m_runs.size(), 2);
    finishOldest();
}

} // namespace
