#pragma once

// The phone of the phone link as a Node program with WebCrypto
// (phone_peer.mjs): one JSON command a line in, one JSON answer a line out.

#include "relay/envelope.h"
#include "relay/record_coding.h"

#include "support/wait_until.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

class PhonePeer {
public:
    // False, with the test skipped or failed, when node is not on PATH.
    bool start()
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty()) {
            if (qEnvironmentVariableIsSet("TAVRIN_REQUIRE_PEERS"))
                ADD_FAILURE() << "node is not on PATH";
            return false;
        }
        m_process.setProgram(node);
        m_process.setArguments({QStringLiteral(PHONE_PEER_SCRIPT)});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        return m_process.waitForStarted();
    }

    ~PhonePeer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10'000))
            m_process.kill();
    }

    QJsonObject ask(const QJsonObject& command)
    {
        m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        const bool answered = waitUntil([this] { return m_process.canReadLine(); });
        EXPECT_TRUE(answered) << "the phone peer did not answer";
        const QJsonObject answer = QJsonDocument::fromJson(m_process.readLine()).object();
        EXPECT_FALSE(answer.contains(QStringLiteral("error"))) << answer.value(QStringLiteral("error")).toString().toStdString();
        return answer;
    }

    // The envelopes the phone answers a "send" command with.
    MacLink::Message sends(const QJsonObject& command)
    {
        MacLink::Message parts;
        for (const QJsonValue& value : ask(command).value(QStringLiteral("envelopes")).toArray()) {
            auto envelope = MacLink::decodeRecord<MacLink::Envelope>(value);
            EXPECT_TRUE(envelope) << envelope.error().message().toStdString();
            if (envelope)
                parts.append(*envelope);
        }
        return parts;
    }

private:
    QProcess m_process;
};
