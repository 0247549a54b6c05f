#pragma once

#include "lsp/json.h"
#include "lsp/language_server.h"
#include "lsp/process_transport.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

// One step of an editor's edits replayed against a server: its name, the
// stretch it replaces in the text as it stands by then, and what goes there.
struct ReplayedEdit {
    const char* name;
    std::function<TextRange()> range;
    QString replacement;
};

// The offset `skip` units into the first `needle` of `text`, for naming a
// step's stretch.
inline qsizetype offsetIn(const QString& text, const QString& needle, qsizetype skip)
{
    return text.indexOf(needle) + skip;
}

// A JSON text the test writes itself; a typo in it fails the test.
inline JSON parsed(const char* text)
{
    auto value = JSON::parse(QByteArrayView(text));
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(JSON());
}

// Makes one request of a session and waits for its outcome.
template <typename T> LSPResult<T> resultOf(const std::function<LSPRequest(LanguageServer::Callback<T>)>& request)
{
    std::optional<LSPResult<T>> result;
    request([&](LSPResult<T> answer) { result = std::move(answer); });
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    return result.value_or(std::unexpected(LSPFailure::cancelled()));
}

// The answer of a request that is expected to succeed.
template <typename T> T answerOf(const std::function<LSPRequest(LanguageServer::Callback<T>)>& request)
{
    LSPResult<T> result = resultOf(request);
    EXPECT_TRUE(result.has_value()) << result.error().text().toStdString();
    return result ? std::move(*result) : T();
}

// Ends a session's server politely and waits until it has gone.
inline void shutDown(LanguageServer& server)
{
    bool done = false;
    LanguageServer::shutdown(server.connection(), [&] { done = true; });
    EXPECT_TRUE(waitUntil([&] { return done; }));
}

// How long a real server may take to start or to check a file on a busy
// machine: a bound against hanging, not a measure.
inline constexpr std::chrono::seconds realServerWait{90};

// This process's environment, as a server's complete environment.
inline QMap<QString, QString> inheritedEnvironment()
{
    QMap<QString, QString> environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& name : system.keys())
        environment.insert(name, system.value(name));
    return environment;
}

// The scripted server of tests/support/fake_language_server in a folder of its
// own, with what the client sent it.
class FakeServer {
public:
    explicit FakeServer(const QByteArray& script)
    {
        QFile file(m_folder.filePath(QStringLiteral("script")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script);
    }

    std::unique_ptr<ProcessTransport> transport() const
    {
        return std::make_unique<ProcessTransport>(
            QStringLiteral(FAKE_LANGUAGE_SERVER),
            QStringList{m_folder.filePath(QStringLiteral("script")), m_folder.filePath(QStringLiteral("log"))},
            m_folder.path(), inheritedEnvironment());
    }

    QString folder() const { return m_folder.path(); }

    // Every message the server has received so far, in order.
    QList<JSON> received() const
    {
        QList<JSON> messages;
        QFile file(m_folder.filePath(QStringLiteral("log")));
        if (!file.open(QIODevice::ReadOnly))
            return messages;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (auto message = JSON::parse(line))
                messages.append(*message);
        }
        return messages;
    }

    // The received messages of one method.
    QList<JSON> received(const QString& method) const
    {
        QList<JSON> matching;
        for (const JSON& message : received()) {
            if (const QString* name = message.stringAt(QStringLiteral("method")); name && *name == method)
                matching.append(message);
        }
        return matching;
    }

private:
    QTemporaryDir m_folder;
};
