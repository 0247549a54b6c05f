#include "terminal/terminal_screen.h"

#include <gtest/gtest.h>

namespace {

// What a program writes, and the text the screen is to show for it.
struct WrittenCase {
    const char* name;
    QByteArray bytes;
    QString expected;
};

TEST(TerminalScreenScrollback, KeepsTheNewestLinesUpToItsLimitWithTheirLooks)
{
    TerminalScreen screen(4, 20, 5);
    for (int i = 0; i < 12; ++i)
        screen.write("\x1b[31mline\x1b[0m " + QByteArray::number(i) + " \xe4\xb8\xad e\xcc\x81\r\n");
    EXPECT_EQ(screen.scrollbackSize(), 5);
    EXPECT_EQ(screen.droppedLines(), 4U);
    EXPECT_EQ(screen.lineText(-1), QStringLiteral("line 8 中 e\u0301"));
    EXPECT_EQ(screen.lineText(-5), QStringLiteral("line 4 中 e\u0301"));
    const TerminalCell red = screen.cell(-1, 0);
    EXPECT_EQ(red.style.foregroundIndex, 1);
    EXPECT_EQ(screen.cell(-1, 7).width, 2);
    EXPECT_EQ(screen.cell(-1, 8).width, 0);
    EXPECT_EQ(screen.cell(-1, 10).text, QStringLiteral("e\u0301"));
}

// A full-screen program drawing in true colour without scrolling, so that no
// line leaves the scrollback, through more distinct colours than the table of
// styles holds twice over: what it draws last keeps its colour.
TEST(TerminalScreenScrollback, StylesOfCellsWrittenOverAreFreedWithoutLinesScrolling)
{
    TerminalScreen screen(4, 20);
    QByteArray bytes = "\x1b[?1049h";
    constexpr int styles = 140'000;
    for (int i = 0; i < styles; ++i) {
        if (i % 80 == 0)
            bytes += "\x1b[H";
        bytes += "\x1b[38;2;" + QByteArray::number(i % 256) + ';' + QByteArray::number(i / 256 % 256) + ';' +
                 QByteArray::number(i / 65'536) + "m#";
    }
    screen.write(bytes);
    ASSERT_EQ(screen.droppedLines(), 0U);
    const int last = styles - 1;
    const TerminalStyle style = screen.cell(3, 19).style;
    EXPECT_EQ(style.foreground, qRgb(last % 256, last / 256 % 256, last / 65'536));
    EXPECT_FALSE(style.has(TerminalStyle::defaultForeground));
}

// More distinct backgrounds kept in the scrollback than a table of 16-bit
// indices holds: each keeps its colour, and a style written after them is
// drawn as written, on the main screen and on the alternate one.
TEST(TerminalScreenScrollback, TextKeepsItsLookPastSixtyFiveThousandStylesInUse)
{
    constexpr int styles = 70'000;
    const auto background = [](int i) { return qRgb(i % 256, i / 256 % 256, i / 65'536); };
    QByteArray bytes;
    for (int i = 0; i < styles; ++i) {
        const QRgb colour = background(i);
        bytes += "\x1b[48;2;" + QByteArray::number(qRed(colour)) + ';' + QByteArray::number(qGreen(colour)) + ';' +
                 QByteArray::number(qBlue(colour)) + "m ";
        if (i % 80 == 79)
            bytes += "\x1b[m\r\n";
    }
    for (const QByteArray& screenMode : {QByteArray(), QByteArray("\x1b[?1049h")}) {
        SCOPED_TRACE(screenMode.isEmpty() ? "main screen" : "alternate screen");
        TerminalScreen screen(24, 80, 1'000);
        screen.write(bytes + "\x1b[m" + screenMode + "\x1b[1;31mX");
        const TerminalStyle written = screen.cell(screen.cursor().y(), screen.cursor().x() - 1).style;
        EXPECT_TRUE(written.has(TerminalStyle::bold));
        EXPECT_EQ(written.foregroundIndex, 1);
        EXPECT_EQ(screen.cell(-screen.scrollbackSize(), 0).style.background, background(0));
        const int newest = screen.scrollbackSize() - 1;
        EXPECT_EQ(screen.cell(-1, 79).style.background, background(newest * 80 + 79));
    }
}

TEST(TerminalScreenScrollback, AGrowingScreenTakesItsLinesBackFromTheScrollback)
{
    TerminalScreen screen(4, 20);
    for (int i = 0; i < 10; ++i)
        screen.write("row " + QByteArray::number(i) + " \xe4\xb8\xad\r\n");
    ASSERT_EQ(screen.scrollbackSize(), 7);
    screen.resize(8, 20);
    EXPECT_EQ(screen.scrollbackSize(), 3);
    EXPECT_EQ(screen.lineText(0), QStringLiteral("row 3 中"));
    EXPECT_EQ(screen.lineText(6), QStringLiteral("row 9 中"));
    EXPECT_EQ(screen.cursor(), QPoint(0, 7));
    EXPECT_EQ(screen.text({2, -1}, {3, 0}), QStringLiteral("w 2 中\nrow"));
}

// A line scrolled off a wider grid comes back cut to the grid's width. Cut
// between a wide character's halves, or begun by the half a wide character
// covers (its character deleted), it made the engine write past the line's
// end (a crash) or never move past that half (a hang); the half comes back
// blank.
TEST(TerminalScreenScrollback, ALineComesBackWithoutHalfAWideCharacter)
{
    const WrittenCase cases[] = {
        {"WideCharacterAcrossTheNewEnd", "abcde\xe4\xb8\xadz", QStringLiteral("abcde")},
        {"CoveredHalfFirst", "\xe4\xb8\xadxy\r\x1b[P", QStringLiteral(" xy")},
    };
    for (const WrittenCase& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalScreen screen(2, 20);
        screen.write(c.bytes + "\r\n\r\n");
        ASSERT_EQ(screen.scrollbackSize(), 1);
        screen.resize(4, 6);
        EXPECT_EQ(screen.scrollbackSize(), 0);
        EXPECT_EQ(screen.lineText(0), c.expected);
        screen.write("\x1b[Hok");
        EXPECT_EQ(screen.lineText(0).first(2), QStringLiteral("ok"));
    }
}

// A resize lays the lines out again; the cursor stays on the character it
// was on, inside a line that ran over several rows or at its end.
TEST(TerminalScreenResize, TheCursorStaysOnItsCharacter)
{
    const WrittenCase cases[] = {
        {"InsideAWrappedLine", "0123456789abcdefghijklmnopqrstuvwxyz\x1b[2;14H", QStringLiteral("x")},
        {"OnAWideCharacter", "0123456789abcdefgh\xe4\xb8\xad\xe6\x96\x87xyz\x1b[1;19H", QStringLiteral("中")},
        {"AfterTheLastCharacter", "\r\n0123456789abcdefghijklmnopqrstuvwxyz", QString()},
    };
    for (const WrittenCase& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalScreen screen(8, 20);
        screen.write(c.bytes);
        for (const int columns : {11, 7, 30, 20}) {
            SCOPED_TRACE(columns);
            screen.resize(8, columns);
            const QPoint cursor = screen.cursor();
            EXPECT_EQ(screen.cell(cursor.y(), cursor.x()).text, c.expected);
        }
    }
}

// Rows the program filled to the edge and then broke stay apart; rows that
// ran on are joined, through the scrollback as well as on the grid.
TEST(TerminalScreenResize, JoinsOnlyTheRowsThatRanOn)
{
    TerminalScreen screen(3, 10);
    screen.write("0123456789\r\nabcdefghijklmno\r\n1\r\n2\r\n3");
    ASSERT_EQ(screen.scrollbackSize(), 3);
    screen.resize(3, 20);
    EXPECT_EQ(screen.scrollbackSize(), 2);
    EXPECT_EQ(screen.lineText(-2), QStringLiteral("0123456789"));
    EXPECT_EQ(screen.lineText(-1), QStringLiteral("abcdefghijklmno"));
    EXPECT_EQ(screen.lineText(0), QStringLiteral("1"));
    EXPECT_EQ(screen.cursor(), QPoint(1, 2));
    screen.resize(3, 5);
    EXPECT_EQ(screen.scrollbackSize(), 5);
    EXPECT_EQ(screen.lineText(-5), QStringLiteral("01234"));
    EXPECT_EQ(screen.lineText(-4), QStringLiteral("56789"));
    EXPECT_EQ(screen.lineText(-3), QStringLiteral("abcde"));
    EXPECT_EQ(screen.lineText(-1), QStringLiteral("klmno"));
    EXPECT_EQ(screen.lineText(0), QStringLiteral("1"));
}

// Characters newer than the engine's own tables keep the widths the programs
// give them through narrowing and widening: the emoji two columns, moved
// whole to the next row when one column is left, the mark on its character,
// and copying still gives the line as it was written.
TEST(TerminalScreenResize, NewerCharactersKeepTheirWidths)
{
    struct Step {
        int columns;
        QPoint emoji;
        QPoint marked;
    };
    const Step steps[] = {
        {10, {8, 0}, {0, 1}}, {5, {3, 1}, {0, 2}}, {9, {0, 1}, {2, 1}}, {20, {8, 0}, {10, 0}}, {10, {8, 0}, {0, 1}},
    };
    const QString written = QStringLiteral("abcdefgh\U0001F97Ae\u1AB0xyz");
    TerminalScreen screen(6, 10);
    screen.write(written.toUtf8());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.columns);
        screen.resize(6, step.columns);
        const TerminalCell emoji = screen.cell(step.emoji.y(), step.emoji.x());
        EXPECT_EQ(emoji.text, QStringLiteral("\U0001F97A"));
        EXPECT_EQ(emoji.width, 2);
        EXPECT_EQ(screen.cell(step.emoji.y(), step.emoji.x() + 1).width, 0);
        EXPECT_EQ(screen.cell(step.marked.y(), step.marked.x()).text, QStringLiteral("e\u1AB0"));
        EXPECT_EQ(screen.text({0, 0}, {screen.columns() - 1, screen.cursor().y()}), written);
    }
}

// A resize while a full-screen program shows leaves the main screen's lines
// whole: they are laid out at the width the grid has when the program
// leaves, with the cursor after them.
TEST(TerminalScreenResize, TheMainScreenOutlivesAResizeOnTheAlternateScreen)
{
    QByteArray written;
    for (int i = 0; i < 180; ++i)
        written += char('a' + i % 26);
    struct Step {
        int columns;
        int rows;
    };
    const QList<QList<Step>> resizes = {{{50, 24}, {80, 24}}, {{50, 10}, {120, 30}}, {{30, 3}}};
    for (const QList<Step>& steps : resizes) {
        SCOPED_TRACE(steps.size());
        TerminalScreen screen(24, 80);
        screen.write("\x1b[31m" + written + "\x1b[m\r\n$ ");
        screen.write("\x1b[?1049h\x1b[H\x1b[2Jfull screen");
        for (const Step& step : steps)
            screen.resize(step.rows, step.columns);
        screen.write("\x1b[?1049l");
        const int columns = screen.columns();
        const int lines = (180 + columns - 1) / columns;
        const QPoint cursor = screen.cursor();
        EXPECT_EQ(screen.lineText(cursor.y()), QStringLiteral("$"));
        EXPECT_EQ(cursor.x(), 2);
        const int first = cursor.y() - lines;
        EXPECT_EQ(screen.text({0, first}, {columns - 1, first + lines - 1}), QString::fromLatin1(written));
        EXPECT_EQ(screen.cell(first + lines - 1, (179 % columns)).style.foregroundIndex, 1);
    }
}

// Marks past the five the engine keeps on a character stay with it, up to
// sixteen, in the scrollback and laid out again; those past the cap go.
TEST(TerminalScreenResize, ACharacterKeepsItsManyMarks)
{
    QString twenty;
    for (int i = 0; i < 20; ++i)
        twenty += QChar(0x300 + i);
    const QString kept = QStringLiteral("e") + twenty.first(16);
    TerminalScreen screen(3, 20);
    screen.write("0123456789012345678" + (QStringLiteral("e") + twenty).toUtf8() + "x\r\n");
    EXPECT_EQ(screen.cell(0, 19).text, kept);
    EXPECT_EQ(screen.cell(1, 0).text, QStringLiteral("x"));
    screen.write("\r\n\r\n\r\n");
    ASSERT_EQ(screen.scrollbackSize(), 3);
    EXPECT_EQ(screen.cell(-3, 19).text, kept);
    screen.resize(6, 13);
    EXPECT_EQ(screen.cell(1, 6).text, kept);
    EXPECT_EQ(screen.cell(1, 7).text, QStringLiteral("x"));
    // Written over, the character takes its marks with it.
    screen.write("\x1b[2;7Hz");
    EXPECT_EQ(screen.cell(1, 6).text, QStringLiteral("z"));
}

// Laying the grid out again adds rows; they come blank, whatever the pen,
// and the program goes on with its pen as it was.
TEST(TerminalScreenResize, AddedRowsAreBlankAndThePenStays)
{
    TerminalScreen screen(6, 20);
    screen.write("hello\r\n\x1b[1;3;4;7;38;5;9;48;2;1;2;3m$ ");
    const TerminalStyle pen = screen.cell(1, 0).style;
    screen.resize(6, 15);
    for (int line = 2; line < screen.rows(); ++line)
        EXPECT_EQ(screen.cell(line, 0).style, TerminalStyle{}) << "line " << line;
    screen.write("x");
    EXPECT_EQ(screen.cell(1, 2).style, pen);
}

} // namespace

namespace {

// The switch between 80 and 132 columns clears the screen and homes the
// cursor, as tmux does, set or reset, alone or in a list of modes; the grid
// keeps its width, and a scroll region its rows.
TEST(TerminalScreenModes, TheColumnSwitchClearsAndHomes)
{
    for (const QByteArray switched : {"\x1b[?3h", "\x1b[?3l", "\x1b[?25;3h"}) {
        SCOPED_TRACE(switched.toStdString());
        TerminalScreen screen(5, 20);
        screen.write("abc\r\ndef\x1b[2;4r\x1b[3;1Hxyz" + switched + "X\x1b[5;1H\n");
        EXPECT_EQ(screen.lineText(0), QStringLiteral("X"));
        for (int line = 1; line < 5; ++line)
            EXPECT_EQ(screen.lineText(line), QString()) << line;
        // The region still scrolls only its own rows.
        EXPECT_EQ(screen.scrollbackSize(), 0);
        EXPECT_EQ(screen.columns(), 20);
    }
}

} // namespace

namespace {

// A line made double width (DECDWL) says so on the screen, in the
// scrollback once it scrolls there, and after the grid is resized; the
// rows that scroll in after it, and a line set back to single width, do
// not.
TEST(TerminalScreenModes, ALineOfDoubleWidthStaysSo)
{
    TerminalScreen screen(4, 20);
    screen.write("\x1b#6wide\r\nplain\r\n\x1b#6back\x1b#5\r\n");
    EXPECT_TRUE(screen.doubleWidth(0));
    EXPECT_FALSE(screen.doubleWidth(1));
    EXPECT_FALSE(screen.doubleWidth(2));
    screen.write("a\r\nb\r\nc\r\n");
    ASSERT_EQ(screen.lineText(-3), QStringLiteral("wide"));
    EXPECT_TRUE(screen.doubleWidth(-3));
    EXPECT_FALSE(screen.doubleWidth(-2));
    for (int line = 0; line < screen.rows(); ++line)
        EXPECT_FALSE(screen.doubleWidth(line)) << line;
    screen.resize(4, 30);
    EXPECT_TRUE(screen.doubleWidth(-3));
}

// The two lines of a line of double height (DECDHL) keep which half each
// shows, on the screen, in the scrollback and laid out again.
TEST(TerminalScreenModes, ALineOfDoubleHeightKeepsItsHalves)
{
    TerminalScreen screen(3, 20);
    screen.write("\x1b#3tall\r\n\x1b#4tall\r\nplain");
    const auto heights = [&screen](int from) {
        return std::vector{screen.height(from), screen.height(from + 1), screen.height(from + 2)};
    };
    using Height = ScrolledLine::Height;
    const std::vector expected{Height::top, Height::bottom, Height::single};
    EXPECT_EQ(heights(0), expected);
    EXPECT_TRUE(screen.doubleWidth(1));
    screen.write("\r\n\r\n\r\n");
    EXPECT_EQ(heights(-3), expected);
    screen.resize(3, 30);
    EXPECT_EQ(heights(-3), expected);
}

} // namespace
