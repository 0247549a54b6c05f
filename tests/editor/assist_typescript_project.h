#pragma once

#include "lsp/language_server.h"
#include "lsp/process_transport.h"
#include "support/wait_until.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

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

// A TypeScript project of two files, "helper.ts" exporting debounceCall and
// "main.ts", open in the real typescript-language-server of the test peers.
// The test skips when the peers are not installed.
class AssistTypeScriptProject : public testing::Test {
protected:
    static inline const QString helperText =
        QStringLiteral("export function debounceCall<T>(fn: T, wait?: number): T {\n  return fn;\n}\n");

    void launch(const QString& mainText)
    {
        const QString executable =
            QStringLiteral(TAVRIN_TEST_PEERS) + QStringLiteral("/.bin/typescript-language-server");
        if (!QFileInfo(executable).isExecutable())
            GTEST_SKIP() << "typescript-language-server is not installed in " << TAVRIN_TEST_PEERS
                         << "; scripts/test installs the test peers";
        root = QFileInfo(m_folder.path()).canonicalFilePath();
        write(QStringLiteral("tsconfig.json"),
              QStringLiteral("{\"compilerOptions\": {\"strict\": true}, \"include\": [\"*.ts\"]}"));
        helper = write(QStringLiteral("helper.ts"), helperText);
        main = write(QStringLiteral("main.ts"), mainText);

        QMap<QString, QString> environment;
        const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
        for (const QString& name : system.keys())
            environment.insert(name, system.value(name));
        server = std::make_unique<LanguageServer>(
            QStringLiteral("typescript-language-server"), JSON(), QUrl::fromLocalFile(root),
            std::make_unique<ProcessTransport>(executable, QStringList{QStringLiteral("--stdio")}, root, environment),
            JSON());
        // The first check of the file means the project is loaded, so the
        // questions of the test do not wait on that.
        bool checked = false;
        server->onDiagnostics = [&](const QUrl& url, const QList<SyntaxIssue>&) { checked = checked || url == main; };
        server->start();
        ASSERT_TRUE(
            waitUntil([&] { return server->state().phase != LanguageServer::Phase::starting; }, assistServerWait));
        ASSERT_EQ(server->state().phase, LanguageServer::Phase::running);
        server->open(helper, QStringLiteral("typescript"), helperText);
        server->open(main, QStringLiteral("typescript"), mainText);
        ASSERT_TRUE(waitUntil([&] { return checked; }, assistServerWait));
        server->onDiagnostics = nullptr;
    }

    void TearDown() override
    {
        if (!server)
            return;
        bool down = false;
        LanguageServer::shutdown(server->connection(), [&] { down = true; });
        EXPECT_TRUE(waitUntil([&] { return down; }));
    }

    QString root;
    QUrl helper;
    QUrl main;
    std::unique_ptr<LanguageServer> server;

private:
    QUrl write(const QString& name, const QString& text) const
    {
        QFile file(root + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return QUrl::fromLocalFile(root + u'/' + name);
    }

    QTemporaryDir m_folder;
};
