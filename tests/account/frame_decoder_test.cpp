#include "account/frame_decoder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

QString message(int index)
{
    return uR"({"topic":"realtime:bench","event":"postgres_changes","payload":{"n":%1},"ref":null})"_s.arg(index);
}

class FrameDecoderTest : public testing::Test {
protected:
    FrameDecoderTest()
    {
        QObject::connect(&decoder, &FrameDecoder::decoded, &decoder, [this](const QList<PhoenixFrame>& frames) {
            for (const PhoenixFrame& frame : frames)
                heard.append(frame.payload.value(u"n"_s).toInt());
        });
    }

    FrameDecoder decoder{{}};
    QList<int> heard;
};

// A flood comes back whole and in order, over several hand-backs, without
// the text that holds no message.
TEST_F(FrameDecoderTest, AFloodComesBackInTheOrderItCame)
{
    QList<int> sent;
    for (int index = 0; index < 3 * FrameDecoder::batch + 7; ++index) {
        decoder.decode(message(index));
        sent.append(index);
        if (index == FrameDecoder::batch)
            decoder.decode(u"not a message"_s);
    }
    ASSERT_TRUE(waitUntil([&] { return heard.size() >= sent.size(); }));
    EXPECT_EQ(heard, sent);
}

// What came before a drop (a connection that ended) is never handed back,
// decoded or not; what comes after is.
TEST_F(FrameDecoderTest, NothingFromBeforeADropComesBack)
{
    for (int index = 0; index < FrameDecoder::batch; ++index)
        decoder.decode(message(index));
    decoder.drop();
    decoder.decode(message(-1));
    ASSERT_TRUE(waitUntil([&] { return heard.contains(-1); }));
    ASSERT_TRUE(waitForPostedEvents());
    EXPECT_EQ(heard, QList<int>{-1});
}

// Messages are read while every thread of the shared pool is taken by other
// work.
TEST_F(FrameDecoderTest, ABusyPoolHoldsUpNoMessage)
{
    QThreadPool& pool = *QThreadPool::globalInstance();
    QSemaphore taken, open;
    for (int thread = 0; thread < pool.maxThreadCount(); ++thread)
        pool.start([&] {
            taken.release();
            open.acquire();
        });
    taken.acquire(pool.maxThreadCount());
    decoder.decode(message(7));
    const bool heardWhileBusy = waitUntil([&] { return !heard.isEmpty(); });
    open.release(pool.maxThreadCount());
    pool.waitForDone();
    EXPECT_TRUE(heardWhileBusy);
    EXPECT_EQ(heard, QList<int>{7});
}

} // namespace
