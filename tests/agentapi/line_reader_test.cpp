/*
 * Checks how `LineReader` cuts a stream into lines under a size limit. `PipeInput` plays the pipe:
 * a produce function decides what each read delivers, and an empty piece ends the input. `readAll`
 * then calls `next` until the end and notes a marker for each line over the limit, so a test
 * compares one list. The last test measures from inside the producer how much the reader holds.
 */
#include "agentapi/mcp/line_reader.h"

#include "support/case_name.h"

#include <QIODevice>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Input as a pipe delivers it: each read gives what the writer has produced
// so far, here the next piece, and an empty read is the end.
class PipeInput : public QIODevice {
public:
    using Produce = std::function<QByteArray(qint64 maxSize)>;

    // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, so requests reach
    // `readData` in the size the reader asked for and the memory test sees only the reader's
    // bytes.
    explicit PipeInput(Produce produce) : m_produce(std::move(produce)) { open(ReadOnly | Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const QByteArray piece = m_produce(maxSize);
        // Copies without checking against `maxSize`: a producer must keep to the size it is given,
        // or this writes past the buffer.
        std::copy(piece.begin(), piece.end(), data);
        return piece.size();
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    Produce m_produce;
};

PipeInput::Produce piecesOf(QList<QByteArray> pieces)
{
    // The lambda owns the list and is mutable, since each call takes away what it delivers.
    return [pieces = std::move(pieces)](qint64 maxSize) mutable {
        if (pieces.isEmpty())
            return QByteArray();
        QByteArray piece = pieces.takeFirst();
        // A piece larger than the request is split: the rest goes back to the front of the list
        // and comes with the next read.
        if (piece.size() > maxSize)
            pieces.prepend(piece.sliced(maxSize));
        return piece.left(maxSize);
    };
}

// What the reader hands out, up to and including the end.
QStringList readAll(LineReader& reader)
{
    QStringList read;
    while (true) {
        const LineReader::Next next = reader.next();
        if (std::holds_alternative<LineReader::End>(next))
            return read;
        const auto* line = std::get_if<LineReader::Line>(&next);
        read += line ? QString::fromUtf8(line->bytes) : QStringLiteral("(too long)");
    }
}

struct SplitCase {
    std::string name;
    QList<QByteArray> pieces;
    QStringList lines;
};

class LineReaderSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(LineReaderSplit, HandsOutTheLinesOfTheInput)
{
    PipeInput input(piecesOf(GetParam().pieces));
    LineReader reader(input, 10);
    EXPECT_EQ(readAll(reader), GetParam().lines);
    // Asking again after the end gives the end again.
    EXPECT_TRUE(std::holds_alternative<LineReader::End>(reader.next()));
}

// The limit is 10 bytes without the line feed: ten digits pass, an eleventh byte makes the line
// too long. Such a line yields one marker however many pieces it spans; the rest up to its line
// feed is dropped and "x" follows as usual. Text after the last line feed is still a line, but a
// closing line feed adds no empty one.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineReaderSplit,
    testing::Values(
        SplitCase{"LinesAcrossPieces", {"ab", "c\nde", "f\n\ng"}, {"abc", "def", "", "g"}},
        SplitCase{"EndRightAfterALineFeed", {"a\n", "b\n"}, {"a", "b"}}, SplitCase{"NothingAtAll", {}, {}},
        SplitCase{"ALineOfTheLimit", {"0123456789\nx"}, {"0123456789", "x"}},
        SplitCase{"OneOverTheLimitInOnePiece", {"0123456789a\nx\n"}, {"(too long)", "x"}},
        SplitCase{"OverTheLimitAcrossPieces", {"01234", "56789a", "bcdefghijk", "l\nx"}, {"(too long)", "x"}},
        SplitCase{"OverTheLimitAtTheEnd", {"ok\n", "0123456789abc"}, {"ok", "(too long)"}},
        SplitCase{"TwoLongLinesInARow", {"0123456789ab\n0123456789ab\nx"}, {"(too long)", "(too long)", "x"}}),
    CaseName());

TEST(LineReader, HoldsNoMoreThanTheLimitAndAChunkOfALongerLine)
{
    constexpr qsizetype limit = 1024 * 1024;
    constexpr qsizetype lineBytes = 64 * limit;
    qsizetype produced = 0;
    qsizetype mostHeld = 0;
    // The producer needs the reader and the reader needs the input, so the pointer is filled in
    // afterwards. It must be set before the first read.
    LineReader* reader = nullptr;
    PipeInput input([&](qint64 maxSize) {
        // Taken at each read, before the new piece is added, while the 64 MiB line passes through.
        mostHeld = std::max(mostHeld, reader->bufferedBytes());
        if (produced == lineBytes) {
            // Marks that the end of the line and the short line "{}" have been sent; the next read
            // then gives the end of input.
            produced = -1;
            return QByteArray("\n{}\n");
        }
        if (produced < 0)
            return QByteArray();
        const qsizetype size = std::min<qsizetype>(maxSize, lineBytes - produced);
        produced += size;
        return QByteArray(size, 'x');
    });
    LineReader bounded(input, limit);
    reader = &bounded;
    EXPECT_EQ(readAll(bounded), (QStringList{"(too long)", "{}"}));
    // One chunk above the limit is allowed because the reader only finds out that a line is too
    // long after a chunk has come in.
    EXPECT_LE(mostHeld, limit + LineReader::chunkBytes);
}

} // namespace
