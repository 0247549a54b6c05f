#include "terminal/engine_calls.h"
#include "terminal/terminal_screen.h"

#include <gtest/gtest.h>

namespace {

// A character with fifteen marks, then 600 repeats of it, each a line long.
QByteArray markedRepeats()
{
    QByteArray bytes = "a";
    for (int i = 0; i < 15; ++i)
        bytes += "\xcc\x81";
    for (int i = 0; i < 600; ++i)
        bytes += "\x1b[999b";
    return bytes;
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

// An emoji and 10,000 repeats of it, as one read of a pseudo-terminal.
QByteArray emojiRepeats()
{
    QByteArray bytes = "\xf0\x9f\x98\x80";
    for (int i = 0; i < 10'000; ++i)
        bytes += "\x1b[999b";
    return bytes;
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
        {"MarkedCharacterRepeated", markedRepeats()},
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

} // namespace
