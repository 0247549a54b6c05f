#pragma once

#include "code/workspace/agent_signal.h"
#include "code/workspace/code_workspace.h"
#include "platform/debounce.h"
#include "platform/defaults.h"
#include "support/git_fixture.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

// A repository made with the real git, a workspace on it with a drafts folder
// of its own, and a clock the test moves by hand.
class WorkspaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_git.init(QStringLiteral("repo"));
        m_git.write(QStringLiteral("repo/README.md"), "# Readme\n");
        m_git.write(QStringLiteral("repo/src/main.c"), "int main(void)\n{\n    return 0;\n}\n");
        m_git.commit(QStringLiteral("repo"), QStringLiteral("first"));
    }

    QString checkout() const { return m_git.path(QStringLiteral("repo")); }
    QString file(const QString& path) const { return checkout() + u'/' + path; }
    void write(const QString& path, const QByteArray& bytes) const
    {
        m_git.write(QStringLiteral("repo/") + path, bytes);
    }
    QByteArray read(const QString& path) const
    {
        QFile input(file(path));
        return input.open(QIODevice::ReadOnly) ? input.readAll() : QByteArray();
    }

    // The permission bits of a file.
    static mode_t modeOf(const QString& file)
    {
        struct stat info {};
        ::stat(QFile::encodeName(file).constData(), &info);
        return info.st_mode & 07777;
    }

    std::optional<Drafts::Draft> draft(const QString& path) const
    {
        return Drafts(m_drafts.path()).load(path, checkout());
    }

    CodeWorkspace::Timing timing()
    {
        return {.draftDelay = m_draftDelay,
                .draftSleep = m_draftSleep,
                .watcher = {.latency = std::chrono::milliseconds(20), .watchLimit = m_watchLimit},
                .now = [this] { return m_now; }};
    }

    // A new workspace on the checkout, as after a start, with its first scan
    // applied and its watcher, which looks again once it is ready, settled.
    std::unique_ptr<CodeWorkspace> openWorkspace()
    {
        auto workspace = std::make_unique<CodeWorkspace>(m_defaults, Drafts(m_drafts.path()), timing());
        workspace->openCheckout(checkout());
        EXPECT_TRUE(waitUntil([&] {
            const CheckoutScan& scan = workspace->checkoutScan();
            return scan.watcher()->isReady() && scan.scan().has_value() && !scan.isScanning();
        }));
        return workspace;
    }

    // Lets every piece of work on the pool end and its result be applied.
    static void settle()
    {
        do {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        } while (QThreadPool::globalInstance()->activeThreadCount() > 0);
    }

    // Rescans and waits until the scan is applied.
    static void rescanNow(CodeWorkspace& workspace)
    {
        workspace.checkoutScan().rescan();
        EXPECT_TRUE(waitUntil([&] { return !workspace.checkoutScan().isScanning(); }));
    }

    // Opens `path` kept and returns its tab.
    static OpenFile* openTab(CodeWorkspace& workspace, const QString& path)
    {
        workspace.open(path, CodeWorkspace::TabKind::kept);
        OpenFile* tab = workspace.openTabs().tab(path);
        EXPECT_NE(tab, nullptr) << path.toStdString();
        return tab;
    }

    // The checkout's active file for its agent once every write asked for is
    // done.
    QString activeText() const
    {
        EXPECT_TRUE(waitUntil([] { return !AgentSignal::isWritingActiveFiles(); }));
        QFile active(AgentSignal::activeFilePath(checkout()));
        return active.open(QIODevice::ReadOnly) ? QString::fromUtf8(active.readAll()) : QStringLiteral("(missing)");
    }

    GitFixture m_git;
    QTemporaryDir m_drafts;
    QTemporaryDir m_settings;
    Defaults m_defaults{m_settings.filePath(QStringLiteral("settings.ini"))};
    QDateTime m_now = QDateTime(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC);
    // Watches the workspace's watcher may add; 0 leaves the kernel's limit.
    int m_watchLimit = 0;
    // How the drafts of the workspaces opened next wait.
    std::chrono::milliseconds m_draftDelay{50};
    Debounce::Sleep m_draftSleep = Debounce::sleepOnTimer;
};
