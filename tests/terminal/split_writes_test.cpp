#include "terminal/terminal_screen.h"

#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>

namespace {

// A program's output as it reaches the screen: bytes, then the grid
// resized (columns, rows), or not for an empty size.
struct SplitSegment {
    QByteArray bytes;
    QSize size;
};

struct SplitStream {
    int rows = 6;
    int columns = 12;
    QList<SplitSegment> segments;
};

// What a reader of the screen sees of it: every cell of the scrollback and
// the grid, which lines are of double width, the cursor, the title and the
// screen shown; one entry a line.
QStringList splitImage(const TerminalScreen& screen)
{
    QStringList image;
    for (int line = -screen.scrollbackSize(); line < screen.rows(); ++line) {
        QString row = QString::number(line) + (screen.doubleWidth(line) ? u'#' : u':');
        for (int column = 0; column < screen.columns(); ++column) {
            const TerminalCell cell = screen.cell(line, column);
            const TerminalStyle& style = cell.style;
            row += QStringLiteral("[%1 %2 %3 %4 %5 %6 %7]")
                       .arg(cell.text)
                       .arg(cell.width)
                       .arg(style.flags)
                       .arg(style.foreground, 0, 16)
                       .arg(style.background, 0, 16)
                       .arg(style.foregroundIndex)
                       .arg(style.backgroundIndex);
        }
        image.append(row);
    }
    image.append(QStringLiteral("cursor %1,%2 title %3 alternate %4")
                     .arg(screen.cursor().x())
                     .arg(screen.cursor().y())
                     .arg(screen.title())
                     .arg(screen.modes().alternateScreen));
    return image;
}

// The stream written with each segment cut at the given places (offsets
// into the segment, in order), and what the screen shows then.
QStringList splitWritten(const SplitStream& stream, const QList<QList<qsizetype>>& cuts)
{
    TerminalScreen screen(stream.rows, stream.columns, 200);
    for (qsizetype index = 0; index < stream.segments.size(); ++index) {
        const SplitSegment& segment = stream.segments[index];
        qsizetype from = 0;
        for (const qsizetype cut : cuts.value(index)) {
            screen.write(segment.bytes.sliced(from, cut - from));
            from = cut;
        }
        screen.write(segment.bytes.sliced(from));
        if (!segment.size.isEmpty())
            screen.resize(segment.size.height(), segment.size.width());
    }
    return splitImage(screen);
}

// The first line where two images differ, with both, for the report.
std::string splitDifference(const QStringList& whole, const QStringList& cut)
{
    for (qsizetype line = 0; line < std::max(whole.size(), cut.size()); ++line)
        if (whole.value(line) != cut.value(line))
            return "whole: " + whole.value(line).toStdString() + "\n  cut: " + cut.value(line).toStdString();
    return {};
}

QByteArray splitUtf8(char32_t character)
{
    return QString::fromUcs4(&character, 1).toUtf8();
}

// Streams of what programs write, made from a seed: text with marks, wide
// and emoji clusters, every class of escape the screen treats, and resizes,
// with the margin reached often.
class SplitStreams {
public:
    explicit SplitStreams(std::uint64_t seed) : m_random(seed) {}

    SplitStream stream()
    {
        SplitStream stream;
        stream.rows = 2 + pick(8);
        stream.columns = 2 + pick(24);
        const int segments = 1 + pick(4);
        for (int segment = 0; segment < segments; ++segment) {
            QByteArray bytes;
            const int pieces = 10 + pick(120);
            for (int piece = 0; piece < pieces; ++piece)
                bytes += pick(3) == 0 ? escape() : text();
            QSize size;
            if (pick(2) == 0)
                size = QSize(2 + pick(24), 2 + pick(8));
            stream.segments.append({bytes, size});
        }
        return stream;
    }

    // Places to cut each segment of the stream at, in order: many small
    // pieces, single bytes among them, or a few large ones.
    QList<QList<qsizetype>> cuts(const SplitStream& stream)
    {
        QList<QList<qsizetype>> cuts;
        for (const SplitSegment& segment : stream.segments) {
            QList<qsizetype> places;
            const qsizetype longest = pick(3) == 0 ? 3 : 1 + pick(int(std::min<qsizetype>(segment.bytes.size(), 600)));
            for (qsizetype at = 1 + pick(int(longest)); at < segment.bytes.size(); at += 1 + pick(int(longest)))
                places.append(at);
            cuts.append(places);
        }
        return cuts;
    }

private:
    int pick(int below) { return int(m_random() % std::uint64_t(std::max(below, 1))); }
    QByteArray number(int below) { return QByteArray::number(pick(below)); }

    QByteArray text()
    {
        static const char32_t marks[] = {0x301, 0x302, 0x308, 0x323, 0x20dd, 0x1160, 0xfe0f};
        switch (pick(9)) {
        case 0:
            return QByteArray(1 + pick(40), char('a' + pick(26)));
        case 1:
            return "word ";
        case 2: {
            // A letter with marks, up to more than the engine keeps.
            QByteArray cluster(1, char('a' + pick(26)));
            for (int mark = 1 + pick(16); mark > 0; --mark)
                cluster += splitUtf8(marks[pick(int(std::size(marks)))]);
            return cluster;
        }
        case 3:
            return pick(2) ? "\xe4\xb8\xad" : "\xe4\xb8\xad\xcc\x81";
        case 4: {
            static const char* const emoji[] = {"\xf0\x9f\x98\x80", "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9",
                                                "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7", "\xe2\x9d\xa4\xef\xb8\x8f",
                                                "\xf0\x9f\xa5\xba"};
            return emoji[pick(int(std::size(emoji)))];
        }
        case 5:
            // Up to the margin, where a wrap waits for the next character.
            return "\x1b[" + QByteArray::number(20 + pick(10)) + "G" + char('A' + pick(26));
        case 6:
            return splitUtf8(marks[pick(int(std::size(marks)))]);
        case 7: {
            static const char controls[] = {'\r', '\n', '\b', '\t', '\x07', '\x00'};
            return QByteArray(1, controls[pick(int(std::size(controls)))]);
        }
        default:
            return "\xe1\x84\x80\xe1\x85\xa1";
        }
    }

    QByteArray escape()
    {
        switch (pick(14)) {
        case 0:
            return "\x1b[" + number(10) + ";" + number(30) + "H";
        case 1: {
            static const char moves[] = "ABCDEFGd";
            return "\x1b[" + number(5) + moves[pick(8)];
        }
        case 2: {
            static const char* const erases[] = {"K", "1K", "2K", "J", "1J", "2J", "3J", "X", "3X"};
            return QByteArray("\x1b[") + erases[pick(int(std::size(erases)))];
        }
        case 3: {
            static const char* const styles[] = {"1", "0", "31", "44", "38;5;200", "38;2;1;2;3", "48:2::9:8:7",
                                                 "4:3", "7", "22;24;27"};
            return QByteArray("\x1b[") + styles[pick(int(std::size(styles)))] + "m";
        }
        case 4: {
            static const char edits[] = "@PLMSTb";
            return "\x1b[" + number(4) + edits[pick(7)];
        }
        case 5:
            return pick(2) ? "\x1b[" + number(4) + ";" + number(9) + "r" : "\x1b[r";
        case 6: {
            static const char* const modes[] = {"?7l", "?7h", "?1049h", "?1049l", "4h", "4l", "?6h", "?6l",
                                                "?1006;1000h", "?25l"};
            return QByteArray("\x1b[") + modes[pick(int(std::size(modes)))];
        }
        case 7: {
            static const char* const singles[] = {"7", "8", "M", "D", "E", "(0", "(B", "#8", "#6", "#3", "#5", "c"};
            return QByteArray("\x1b") + singles[pick(int(std::size(singles)))];
        }
        case 8:
            return pick(2) ? "\x1b]0;title " + number(9) + "\x07" : "\x1b]2;other\x1b\\";
        case 9:
            return "\x1bP+q544e\x1b\\";
        case 10: {
            static const char* const strings[] = {"\x1b_apc\x1b\\", "\x1b^pm\x07", "\x1bXsos\xc2\x9c"};
            return strings[pick(int(std::size(strings)))];
        }
        case 11:
            return pick(2) ? "\x1b[;;;;;;;;;;;;;;;;$;m" : "\x1b[1?25h";
        case 12:
            return pick(2) ? "\x18" : "\x0e\x0f";
        default:
            return "\x1b[" + QByteArray(20, ';') + "1m";
        }
    }

    std::mt19937_64 m_random;
};

// Streams by hand, each with the places it was once seen to break when cut.
struct SplitCase {
    const char* name;
    SplitStream stream;
    QList<QList<qsizetype>> cuts;
};

class TerminalScreenSplitWrites : public testing::TestWithParam<SplitCase> {};

TEST_P(TerminalScreenSplitWrites, ShowWhatTheWholeWriteShows)
{
    const SplitCase& splitCase = GetParam();
    const QStringList whole = splitWritten(splitCase.stream, {});
    const QStringList cut = splitWritten(splitCase.stream, splitCase.cuts);
    EXPECT_EQ(whole, cut) << splitDifference(whole, cut);
}

// A mark, a second one, and a wrap, each after a character that waits at
// the margin, cut before them.
const QByteArray dotsAndE = QByteArray(11, '.') + "e";

INSTANTIATE_TEST_SUITE_P(
    Streams, TerminalScreenSplitWrites,
    testing::Values(
        SplitCase{"MarkAfterTheMargin", {4, 12, {{dotsAndE + "\xcc\x81\r\nNEXT", {}}}}, {{12}}},
        SplitCase{"MarksAfterTheMargin", {4, 12, {{dotsAndE + "\xcc\x81\xcc\x82\xcc\x83 next", {}}}}, {{12, 14}}},
        SplitCase{"MarkAfterAWideCharacterAtTheMargin",
                  {4, 12, {{QByteArray(10, '.') + "\xe4\xb8\xad\xcc\x81x", {}}}}, {{13}}},
        SplitCase{"MarkAfterAMarkedCharacterAtTheMargin",
                  {4, 12, {{dotsAndE + "\xcc\x81\xcc\x82x", {}}}}, {{14}}},
        SplitCase{"JoinerAfterAReplacementAtTheMargin", {8, 2, {{"uuu\xa8\xe2\x80\x8d", {}}}}, {{6}}},
        SplitCase{"LineDrawingAfterACharacterPastAscii", {2, 4, {{"\x1b(0\x8f" "d", {}}}}, {{3, 4}}},
        SplitCase{"CharacterAfterAWideOneAtTheMargin", {7, 4, {{"qq\xe4\xb8\xadX", QSize(20, 2)}}}, {{5}}},
        SplitCase{"TitleCutInItsText", {2, 8, {{"\x1b]0;5\x07", {}}}}, {{3}}},
        SplitCase{"TitleCutBeforeItsTerminator", {2, 8, {{"\x1b]2;abcd\x1b\\", {}}}}, {{9}}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// Once a character set was designated, as every program using curses does,
// the engine reads ASCII in a run apart from what follows it, and joined no
// mark after a letter at the margin, even written in one piece.
TEST(TerminalScreenSplitWrites, AMarkJoinsALetterAtTheMarginAfterASetWasDesignated)
{
    TerminalScreen screen(2, 5);
    screen.write("\x1b(Bppppx\xcc\x81");
    EXPECT_EQ(screen.cell(0, 4).text, QStringLiteral("x\u0301"));
}

// Seeded streams, each written whole and cut at random places, show the
// same. TAVRIN_SPLIT_STREAMS runs more of them than the test command does.
TEST(TerminalScreenSplitWrites, SeededStreamsShowWhatTheWholeWriteShows)
{
    const int streams = qEnvironmentVariableIsSet("TAVRIN_SPLIT_STREAMS")
                            ? qEnvironmentVariableIntValue("TAVRIN_SPLIT_STREAMS")
                            : 300;
    for (int seed = 1; seed <= streams; ++seed) {
        SplitStreams streamsOf{std::uint64_t(seed)};
        const SplitStream stream = streamsOf.stream();
        const QList<QList<qsizetype>> cuts = streamsOf.cuts(stream);
        const QStringList whole = splitWritten(stream, {});
        const QStringList cut = splitWritten(stream, cuts);
        ASSERT_EQ(whole, cut) << "seed " << seed << "\n" << splitDifference(whole, cut);
    }
}

} // namespace
