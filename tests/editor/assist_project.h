#pragma once

#include "lsp/language_server.h"
#include "lsp/lsp_test_support.h"
#include "lsp/process_transport.h"
#include "support/peer_language_server.h"
#include "support/folder_file.h"
#include "support/wait_until.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

// A bound against hanging while a real server starts or answers on a busy
// machine, not a measure.
inline constexpr std::chrono::seconds assistServerWait{90};

// The answer of a server request that is expected to succeed.
template <typename T> T assistAnswer(const std::function<LSPRequest(LanguageServer::Callback<T>)>& request)
{
    std::optional<LSPResult<T>> result;
    request([&](LSPResult<T> answer) { result = std::move(answer); });
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, assistServerWait));
    EXPECT_TRUE(result && result->has_value());
    return result && result->has_value() ? std::move(**result) : T();
}

// A language server of the test peers and the project it is started on: the
// files written first, of which `opened` are open in it beside the main file.
struct AssistPeer {
    QString program;
    QString languageId;
    QString mainName;
    QList<std::pair<QString, QString>> written;
    QList<std::pair<QString, QString>> opened;
};

// A strict TypeScript project whose "helper.ts" exports debounceCall.
inline const AssistPeer typeScriptPeer{
    QStringLiteral("typescript-language-server"),
    QStringLiteral("typescript"),
    QStringLiteral("main.ts"),
    {{QStringLiteral("tsconfig.json"),
      QStringLiteral("{\"compilerOptions\": {\"strict\": true}, \"include\": [\"*.ts\"]}")}},
    {{QStringLiteral("helper.ts"),
      QStringLiteral("export function debounceCall<T>(fn: T, wait?: number): T {\n  return fn;\n}\n")}},
};

// A Python project of one file; pyright reports an undefined name without a
// configuration.
inline const AssistPeer pyrightPeer{
    QStringLiteral("pyright-langserver"), QStringLiteral("python"), QStringLiteral("main.py"), {}, {}};

// The start of a row of a table of cases run against each peer: its name
// names the test's case and is what a failure prints of it.
struct AssistPeerRow {
    const char* name;
    const AssistPeer* peer;

    friend std::ostream& operator<<(std::ostream& out, const AssistPeerRow& row) { return out << row.name; }
    template <typename Row> static std::string nameOf(const testing::TestParamInfo<Row>& info)
    {
        return info.param.name;
    }
};

// A peer's project in a temporary folder, open in the real server. The test
// skips when the peers are not installed.
class AssistProject : public testing::Test {
protected:
    void launch(const AssistPeer& peer, const QString& mainText)
    {
        const QString executable = peerLanguageServer(peer.program);
        if (!QFileInfo(executable).isExecutable())
            GTEST_SKIP() << peer.program.toStdString() << " is not installed in " << TAVRIN_TEST_PEERS
                         << "; scripts/test installs the test peers";
        root = QFileInfo(m_folder.path()).canonicalFilePath();
        for (const auto& [name, text] : peer.written)
            write(name, text);
        main = write(peer.mainName, mainText);

        server = std::make_unique<LanguageServer>(
            peer.program, JSON(), QUrl::fromLocalFile(root),
            std::make_unique<ProcessTransport>(executable, QStringList{QStringLiteral("--stdio")}, root, inheritedEnvironment()),
            JSON());
        // The first check of the file means the project is loaded, so the
        // questions of the test do not wait on that.
        bool checked = false;
        server->onDiagnostics = [&](const QUrl& url, const LanguageServer::Issues&) {
            checked = checked || url == main;
        };
        server->start();
        ASSERT_TRUE(
            waitUntil([&] { return server->state().phase != LanguageServer::Phase::starting; }, assistServerWait));
        ASSERT_EQ(server->state().phase, LanguageServer::Phase::running);
        for (const auto& [name, text] : peer.opened)
            server->open(write(name, text), peer.languageId, text);
        server->open(main, peer.languageId, mainText);
        ASSERT_TRUE(waitUntil([&] { return checked; }, assistServerWait));
        server->onDiagnostics = nullptr;
    }

    void TearDown() override
    {
        if (!server)
            return;
        shutDown(*server);
    }

    // The address of a file of the project.
    QUrl file(const QString& name) const { return QUrl::fromLocalFile(root + u'/' + name); }

    QString root;
    QUrl main;
    std::unique_ptr<LanguageServer> server;

private:
    QUrl write(const QString& name, const QString& text) const
    {
        return QUrl::fromLocalFile(writeInFolder(root, name, text.toUtf8()));
    }

    QTemporaryDir m_folder;
};
