#include "terminal/engine_calls.h"
#include "terminal/terminal_screen.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>

namespace {

// A character with `marks` marks repeated a line long, `lines` times over.
QByteArray repeats(int marks, int lines)
{
    QByteArray line = "a";
    for (int i = 0; i < marks; ++i)
        line += "\xcc\x81";
    return (line + "\x1b[999b").repeated(lines);
}

// 7,000 lines of twenty coloured words, as a build log writes them.
QByteArray colouredLines()
{
    QByteArray bytes;
    for (int line = 0; line < 7'000; ++line) {
        for (int word = 0; word < 20; ++word)
            bytes += "\x1b[38;5;" + QByteArray::number((line + word) % 256) + "mword ";
        bytes += "\x1b[m\r\n";
    }
    return bytes;
}

// 2,000 emoji, each repeated a line long, as one read of a pseudo-terminal.
QByteArray emojiRepeats()
{
    return QByteArray("\xf0\x9f\x98\x80\x1b[999b").repeated(2'000);
}

struct LargeCase {
    const char* name;
    QByteArray bytes;
};

// Each of these, written at once, made the engine's text handler take more
// stack than a thread has and ended the app. The engine is handed bounded
// pieces, and the screen goes on with the cursor on its grid.
TEST(TerminalScreenLargeOutput, TheEngineIsHandedBoundedPieces)
{
    const LargeCase cases[] = {
        {"MarkedCharacterRepeated", repeats(15, 600)},
        {"ColouredLines", colouredLines()},
        {"EmojiRepeated", emojiRepeats()},
    };
    for (const LargeCase& c : cases) {
        for (const int columns : {80, 123, 164}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(columns));
            TerminalScreen screen(24, columns);
            EngineCalls::reset();
            screen.write(c.bytes);
            EXPECT_LE(EngineCalls::largestInput(), std::size_t(EscapeGuard::pieceBytes));
            const QPoint cursor = screen.cursor();
            EXPECT_GE(cursor.x(), 0);
            EXPECT_LE(cursor.x(), screen.columns());
            EXPECT_GE(cursor.y(), 0);
            EXPECT_LT(cursor.y(), screen.rows());
            screen.write("\r\nok");
            EXPECT_EQ(screen.lineText(screen.cursor().y()), QStringLiteral("ok"));
        }
    }
}

// A repeat carried over several pieces prints all its characters and no
// more, and those of the next write follow them.
TEST(TerminalScreenLargeOutput, ARepeatInPiecesPrintsWholeLines)
{
    TerminalScreen screen(4, 500);
    QByteArray marked = "e";
    for (int i = 0; i < 10; ++i)
        marked += "\xcc\x81";
    screen.write(marked + "\x1b[498b");
    screen.write("|");
    // The copies carry the marks the engine keeps.
    const QString glyph = screen.cell(0, 1).text;
    EXPECT_TRUE(glyph.startsWith(QStringLiteral("e\u0301"))) << glyph.toStdString();
    EXPECT_EQ(screen.cell(0, 498).text, glyph);
    EXPECT_EQ(screen.cell(0, 499).text, QStringLiteral("|"));
    EXPECT_EQ(screen.lineText(0).count(glyph), 499);
}

// 10,000 lines of 200 "é", composed or as "e" and its accent, as file names
// from some systems are.
QByteArray accentedLines(const QByteArray& accented)
{
    QByteArray line;
    for (int i = 0; i < 200; ++i)
        line += accented;
    line += "\r\n";
    return line.repeated(10'000);
}

// What a screen of 38 rows holds on the heap once the bytes are written.
std::size_t heldAfter(const QByteArray& bytes, int columns = 220)
{
    const std::size_t before = mallinfo2().uordblks;
    const auto screen = std::make_unique<TerminalScreen>(38, columns);
    screen->write(bytes);
    return mallinfo2().uordblks - before;
}

struct HeldCase {
    const char* name;
    QByteArray bytes;
    QByteArray plain;
    double most;
};

// A character with marks costs a cell what a plain one does: text written
// decomposed holds about what it does composed, and a marked character
// repeated about what a plain one repeated does, however many cells hold it.
TEST(TerminalScreenLargeOutput, MarkedCharactersCostWhatPlainOnesDo)
{
    const HeldCase cases[] = {
        {"DecomposedText", accentedLines("e\xcc\x81"), accentedLines("\xc3\xa9"), 2},
        {"MarkedCharacterRepeated", repeats(15, 300), repeats(0, 300), 1.5},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        const double held = double(heldAfter(c.bytes));
        const double plain = double(heldAfter(c.plain));
        EXPECT_LE(held, c.most * plain) << held / 1e6 << " MB against " << plain / 1e6 << " MB";
    }
}

// A line in the scrollback holds the cells it uses, however wide the grid.
TEST(TerminalScreenLargeOutput, ALineHoldsOnlyTheCellsItUses)
{
    const QByteArray lines = QByteArray("line of sixty characters, as a build log writes them.....\r\n").repeated(10'000);
    const double wide = double(heldAfter(lines, 220));
    const double narrow = double(heldAfter(lines, 80));
    EXPECT_LE(wide, 1.2 * narrow) << wide / 1e6 << " MB against " << narrow / 1e6 << " MB";
}

} // namespace
