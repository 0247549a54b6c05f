#include "lsp/frame_cutter.h"
#include "lsp/lsp_frame_reader.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Kind = LSPFrameReader::Failure::Kind;

// What a whole stream fed at once gives: the messages cut from it and why the
// cutter broke, if it did.
struct FramingCase {
    std::string name;
    QByteArray stream;
    QList<JSON> messages;
    std::optional<Kind> broken;
};

struct Cut {
    QList<JSON> messages;
    // Every failure the cutter reported, in order.
    QList<Kind> failures;
    bool broken = false;
};

// Feeds the stream in pieces of `size` bytes.
Cut cut(const QByteArray& stream, qsizetype size)
{
    Cut result;
    FrameCutter cutter([&](JSON message) { result.messages.append(std::move(message)); },
                       [&](const LSPFrameReader::Failure& failure) { result.failures.append(failure.kind); });
    for (qsizetype at = 0; at < stream.size(); at += size)
        cutter.feed(stream.mid(at, size));
    result.broken = cutter.isBroken();
    return result;
}

QByteArray frame(const QByteArray& body)
{
    return LSPFrameReader::frame(body);
}

const JSON empty = JSON(JSON::Object());

class Framing : public testing::TestWithParam<FramingCase> {};

TEST_P(Framing, GivesTheSameMessagesUnderAnyChunking)
{
    const FramingCase& row = GetParam();
    for (const qsizetype size : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), qsizetype(64),
                                 row.stream.size() > 0 ? row.stream.size() : 1}) {
        const Cut result = cut(row.stream, size);
        EXPECT_EQ(result.messages, row.messages) << "chunks of " << size;
        EXPECT_EQ(result.broken, row.broken.has_value()) << "chunks of " << size;
        EXPECT_EQ(result.failures, row.broken ? QList{*row.broken} : QList<Kind>()) << "chunks of " << size;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LSPFrameReader, Framing,
    testing::Values(
        // complete
        FramingCase{"OneFrame", "Content-Length: 2\r\n\r\n{}", {empty}},
        FramingCase{"TwoFramesInOrder", frame("1") + frame("[2]"), {JSON(1), JSON::array({2})}},
        FramingCase{"HeaderNameInAnyCaseAndSpacing", "cOnTeNt-LeNgTh :  +2 \r\n\r\n{}", {empty}},
        FramingCase{"OtherHeadersIgnored",
                    "Content-Type: application/vscode-jsonrpc\r\nContent-Length: 2\r\nContent-Type: x\r\n\r\n{}",
                    {empty}},
        FramingCase{"LastLengthDecides", "Content-Length: 2\r\nContent-Length: 3\r\n\r\n[1]", {JSON::array({1})}},
        FramingCase{"EmptyBodyIsSkippedAsNoJSON", "Content-Length: 0\r\n\r\n" + frame("4"), {JSON(4)}},
        FramingCase{"ScalarBody", frame("3"), {JSON(3)}},
        FramingCase{"LengthCountsBytes", frame("\"\xc3\xa9\""), {JSON(u"é"_s)}},
        // partial
        FramingCase{"HeaderWithoutEnd", "Content-Length: 2\r\n", {}},
        FramingCase{"BodyNotYetComplete", "Content-Length: 10\r\n\r\n{\"a\"", {}},
        FramingCase{"OneAndAHalfFrames", frame("1") + "Content-Length: 5\r\n\r\n[1,", {JSON(1)}},
        FramingCase{"LargestLengthWaits", "Content-Length: 67108863\r\n\r\n{}", {}},
        FramingCase{"JustWithinTheHeaderWait", QByteArray(8192, 'x'), {}},
        FramingCase{"HeaderEndCompleteAtTheWait", QByteArray(8170, 'x') + "\r\nContent-Length: 2\r\n\r\n{}", {empty}},
        // garbage
        FramingCase{"BodyNotJSONIsDroppedAlone", frame("abc") + frame("5"), {JSON(5)}},
        FramingCase{"NoLength", "Content-Type: x\r\n\r\n{}" + frame("1"), {}, Kind::unframed},
        FramingCase{"UnreadableLastLength", "Content-Length: 2\r\nContent-Length: 3x\r\n\r\n{}", {}, Kind::unframed},
        FramingCase{"NegativeLength", "Content-Length: -1\r\n\r\n{}", {}, Kind::unframed},
        FramingCase{"LengthOf64MiB", "Content-Length: 67108864\r\n\r\n{}", {}, Kind::tooLarge},
        FramingCase{"NoHeaderEndWithin8192Bytes", QByteArray(8193, 'x') + frame("1"), {}, Kind::unframed},
        FramingCase{"HeaderEndCompleteJustPastTheWait",
                    QByteArray(8171, 'x') + "\r\nContent-Length: 2\r\n\r\n{}",
                    {},
                    Kind::unframed},
        FramingCase{"GoodFramesBeforeABadOneCount",
                    frame("1") + "Content-Length: x\r\n\r\n" + frame("2"),
                    {JSON(1)},
                    Kind::unframed}),
    CaseName());

TEST(LSPFrameReader, CarriesTheFirst80BytesWhenNoHeaderEndComes)
{
    LSPFrameReader reader;
    reader.append(QByteArray(8192, 'x'));
    ASSERT_TRUE(reader.next().has_value());
    reader.append("y");
    const auto failure = reader.next();
    ASSERT_FALSE(failure.has_value());
    EXPECT_EQ(failure.error().header, QString(80, u'x'));
}

TEST(LSPFrameReader, CarriesTheHeaderOfABadLength)
{
    LSPFrameReader reader;
    reader.append("Content-Length: 67108864\r\n\r\n");
    const auto failure = reader.next();
    ASSERT_FALSE(failure.has_value());
    EXPECT_EQ(failure.error().header, u"Content-Length: 67108864"_s);
}

TEST(LSPFrameReader, KeepsNoConsumedBytes)
{
    LSPFrameReader reader;
    reader.append(frame("1") + frame("2") + "Content-");
    EXPECT_EQ(reader.next().value(), "1");
    EXPECT_EQ(reader.next().value(), "2");
    EXPECT_EQ(reader.next().value(), std::nullopt);
    EXPECT_EQ(reader.buffered(), 8);
}

TEST(LSPFrameReader, FramesABodyWithItsByteLength)
{
    EXPECT_EQ(LSPFrameReader::frame("{}"), "Content-Length: 2\r\n\r\n{}");
    EXPECT_EQ(LSPFrameReader::frame("\"\xc3\xa9\""), "Content-Length: 4\r\n\r\n\"\xc3\xa9\"");
}

TEST(FrameCutter, IgnoresEverythingAfterBreaking)
{
    Cut result;
    FrameCutter cutter([&](JSON message) { result.messages.append(std::move(message)); },
                       [&](const LSPFrameReader::Failure& failure) { result.failures.append(failure.kind); });
    cutter.feed("Content-Length: nope\r\n\r\n");
    cutter.feed(frame("{}"));
    cutter.feed("Content-Length: nope\r\n\r\n");
    EXPECT_TRUE(cutter.isBroken());
    EXPECT_TRUE(result.messages.isEmpty());
    EXPECT_EQ(result.failures, QList{Kind::unframed});
}

} // namespace
