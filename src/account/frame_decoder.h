#pragma once

#include "account/phoenix_frame.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <memory>

// Decodes a channel's messages on a thread of its own, one after another in
// the order they came, and hands the frames back on its owner's thread in
// that order, some at a time: a flood of messages (every row a push just
// wrote, each told back) is read without holding the owner's thread, and a
// shared pool kept busy by other work holds up no message. Text that holds
// no message is left out. Use on the thread that made it.
class FrameDecoder : public QObject {
    Q_OBJECT

public:
    // The most frames handed back at once, so the first of a flood comes
    // back while the rest are still being read.
    static constexpr qsizetype batch = 256;

    // `unread`: as `PhoenixFrame::decode` takes it.
    explicit FrameDecoder(QList<QList<QByteArray>> unread, QObject* parent = nullptr);
    ~FrameDecoder() override;

    void decode(QString text);
    // Forgets every message not handed back yet, decoded or not.
    void drop();

Q_SIGNALS:
    void decoded(const QList<PhoenixFrame>& frames);

private:
    struct Queue;

    void handBack(quint64 generation, const QList<PhoenixFrame>& frames);

    std::shared_ptr<Queue> m_queue;
    // Counts the drops, so what was decoded for messages dropped since is
    // left out.
    quint64 m_generation = 0;
    // Last, so it goes first and waits for the decoding under way.
    QThreadPool m_thread;
};
