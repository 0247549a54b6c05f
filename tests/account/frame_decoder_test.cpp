#include "account/frame_decoder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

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
    QThreadPool::globalInstance()->waitForDone();
    decoder.decode(message(-1));
    ASSERT_TRUE(waitUntil([&] { return heard.contains(-1); }));
    ASSERT_TRUE(waitForPostedEvents());
    EXPECT_EQ(heard, QList<int>{-1});
}

} // namespace
