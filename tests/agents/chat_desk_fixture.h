#pragma once

#include "agents/chat_desk.h"
#include "agents/claude_sessions.h"
#include "agents/headless_sessions_fixture.h"
#include "platform/defaults.h"
#include "support/answered_grants.h"
#include "support/secret_service_test.h"
#include "support/wait_until.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <memory>

namespace headless_fixture {

// A chat desk over headless sessions of a replaying stand-in agent, in a
// checkout of the test's own, with commands allowed from a keychain of its own.
class ChatDeskFixture : public HeadlessSessionsFixture {
protected:
    void SetUp() override
    {
        requireSecretService();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_stubs.addAgent(u"claude"_s, replayingAgent);
    }

    std::unique_ptr<ChatDesk> desk(const QString& folder)
    {
        return std::make_unique<ChatDesk>(m_sessions, m_terminalAgents, CommandsAllowed(m_defaults, m_grants), folder);
    }

    // Sends the draft and waits until it left the composer, or failed.
    static void sendAndSettle(ChatDesk& desk)
    {
        desk.send();
        ASSERT_TRUE(waitUntil([&] { return desk.draft().isEmpty() || desk.problem(); }));
    }

    static QByteArray pngBytes()
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "png");
        return bytes;
    }

    QString written(const QString& name, const QByteArray& bytes) const
    {
        QFile file(m_folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    ClaudeSessions m_terminalAgents;
    Defaults m_defaults{m_folder.filePath(u"settings.ini"_s)};
    AnsweredGrants m_grants{freshTestKeychain()};
};

} // namespace headless_fixture
