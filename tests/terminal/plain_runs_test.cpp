#include "terminal/terminal_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Long runs of ASCII that the engine's modes print as they stand are written
// into the grid by the screen itself; written a byte at a time, every run is
// short and the engine prints all of it. Both must leave the same screen.
void expectSameScreen(const TerminalScreen& whole, const TerminalScreen& bytewise)
{
    ASSERT_EQ(whole.scrollbackSize(), bytewise.scrollbackSize());
    EXPECT_EQ(whole.cursor(), bytewise.cursor());
    for (int line = -whole.scrollbackSize(); line < whole.rows(); ++line) {
        for (int column = 0; column < whole.columns(); ++column) {
            SCOPED_TRACE("line " + std::to_string(line) + ", column " + std::to_string(column));
            const TerminalCell a = whole.cell(line, column);
            const TerminalCell b = bytewise.cell(line, column);
            EXPECT_EQ(a.text, b.text);
            EXPECT_EQ(a.width, b.width);
            EXPECT_EQ(a.style, b.style);
        }
    }
    // Copying joins the lines that ran on at the margin.
    const QPoint end(whole.columns() - 1, whole.rows() - 1);
    EXPECT_EQ(whole.text({0, -whole.scrollbackSize()}, end), bytewise.text({0, -bytewise.scrollbackSize()}, end));
}

const QByteArray alphabet = "abcdefghijklmnopqrstuvwxyz";
const QByteArray digits = "0123456789012345678901234567890123456789";

TEST(TerminalScreenPlainRuns, PrintAsTheEngineWouldInEveryMode)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"PastTheMargin", alphabet + alphabet + "\r\n" + alphabet},
        {"AfterALineFilledToTheMargin", digits.first(20) + alphabet},
        {"FillingALineExactly", "abcd" + digits.first(16) + "\r\nnext line of text here"},
        {"WithoutAutowrap", "\x1b[?7l" + alphabet + digits + "\x1b[?7h"},
        {"Scrolling", (alphabet + "\r\n").repeated(12) + alphabet},
        {"LongerThanAPiece", alphabet.repeated(200)},
        {"InAScrollRegion", "\x1b[2;3r\x1b[3;1H" + (digits + "\r\n").repeated(4)},
        {"InOriginMode", "\x1b[2;3r\x1b[?6h\x1b[2;5H" + digits + "\x1b[?6l"},
        {"BetweenLeftAndRightMargins", "\x1b[?69h\x1b[5;15s\x1b[1;6H" + digits + "\x1b[s\x1b[?69l"},
        {"Inserting", digits.first(12) + "\r\x1b[4h" + alphabet.first(18) + "\x1b[4l"},
        {"InsertingWithZerosAndAList", digits.first(12) + "\r\x1b[3;004h" + alphabet.first(18) + "\x1b[4l"},
        {"ProtectedThenErased", "\x1b[1\"q" + alphabet.first(18) + "\x1b[0\"q!\x1b[1;1H\x1b[?2K"},
        {"ProtectedBetweenStartAndEnd", "\x1b" "V" + alphabet.first(18) + "\x1b" "W!\x1b[1;1H\x1b[?2K"},
        {"ProtectedAfterASoftReset", "\x1b[1\"q\x1b[!p" + alphabet.first(18) + "\x1b[1;1H\x1b[?2K"},
        {"ProtectionBroughtBackWithTheCursor",
         "\x1b[1\"q\x1b" "7\x1b[0\"q\x1b" "8" + alphabet.first(18) + "\x1b[1;1H\x1b[?2K"},
        {"InTheBritishSet", "\x1b(A" + QByteArray(18, '#') + "\x1b(B"},
        {"InTheLineGraphics", "\x1b(0" + QByteArray("lqqqqqqqqqqqqqqqqk") + "\x1b(B"},
        {"InGraphicsShiftedOut", "\x1b)0\x0e" + QByteArray("xyzxyzxyzxyzxyzxyz") + "\x0f" + alphabet},
        {"AfterASingleShift", "\x1b*0\x1bN" + QByteArray("qqqqqqqqqqqqqqqqqq")},
        {"AfterALockingShift", "\x1b+0\x1bo" + QByteArray("qqqqqqqqqqqqqqqqqq") + "\x0f" + alphabet},
        {"OnADoubleWidthLine", "\x1b#6" + alphabet + "\r\n" + alphabet},
        {"OverWideCharacters", QByteArray("\xe4\xb8\xad").repeated(9) + "\r " + alphabet.first(17)},
        {"OverMarkedCharacters", QByteArray("e\xcc\x81").repeated(19) + "\r" + alphabet.first(18)},
        {"MarkedInTheMiddle", alphabet.first(17) + "\xcc\x81\xcc\x82" + alphabet.first(17)},
        {"Repeated", alphabet.first(17) + "\x1b[5b" + alphabet.first(17) + "\x1b[40b"},
        {"InColoursAndReverse", "\x1b[?5h\x1b[31;44m" + alphabet + "\x1b[m" + alphabet + "\x1b[?5l"},
        {"OnTheAlternateScreen", "\x1b[?1049h" + alphabet + "\r\n" + alphabet + "\x1b[?1049l" + alphabet},
        {"AfterTheCursorMovedBack", alphabet + "\x1b[12D" + alphabet + "\x1b[3;18H" + alphabet},
        {"AfterAFullReset", "\x1b[4h\x1b[?6h\x1b" "c" + alphabet + alphabet},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        TerminalScreen whole(4, 20);
        TerminalScreen bytewise(4, 20);
        whole.write(bytes);
        for (const char byte : bytes)
            bytewise.write(QByteArrayView(&byte, 1));
        expectSameScreen(whole, bytewise);
    }
}

} // namespace
