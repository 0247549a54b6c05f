#include "terminal/terminal_keys.h"
#include "terminal/terminal_screen.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

constexpr Qt::KeyboardModifiers keysControl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers keysShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers keysAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers keysKeypad = Qt::KeypadModifier;

// A key pressed after the program wrote `before` (its requests), and the
// bytes xterm sends for it.
struct KeyCase {
    const char* name;
    QByteArray before;
    int key;
    Qt::KeyboardModifiers modifiers;
    QByteArray sent;
};

const KeyCase keyCases[] = {
    {"ctrlJIsALineFeed", "", Qt::Key_J, keysControl, "\n"},
    {"ctrlMIsACarriageReturn", "", Qt::Key_M, keysControl, "\r"},
    {"ctrlIIsATab", "", Qt::Key_I, keysControl, "\t"},
    {"ctrlA", "", Qt::Key_A, keysControl, "\x01"},
    {"ctrlShiftALikeCtrlA", "", Qt::Key_A, keysControl | keysShift, "\x01"},
    {"ctrlAltA", "", Qt::Key_A, keysControl | keysAlt, "\x1b\x01"},
    {"ctrlBracketIsAnEscape", "", Qt::Key_BracketLeft, keysControl, "\x1b"},
    {"ctrlSlashIsUnitSeparator", "", Qt::Key_Slash, keysControl, "\x1f"},
    {"ctrlAtIsNul", "", Qt::Key_At, keysControl | keysShift, QByteArray(1, '\0')},
    {"ctrlSpaceIsNul", "", Qt::Key_Space, keysControl, QByteArray(1, '\0')},
    {"ctrl2IsNul", "", Qt::Key_2, keysControl, QByteArray(1, '\0')},
    {"ctrl3IsAnEscape", "", Qt::Key_3, keysControl, "\x1b"},
    {"ctrl4", "", Qt::Key_4, keysControl, "\x1c"},
    {"ctrl5", "", Qt::Key_5, keysControl, "\x1d"},
    {"ctrl6", "", Qt::Key_6, keysControl, "\x1e"},
    {"ctrl7", "", Qt::Key_7, keysControl, "\x1f"},
    {"ctrl8IsDelete", "", Qt::Key_8, keysControl, "\x7f"},
    {"ctrl1IsTheDigit", "", Qt::Key_1, keysControl, "1"},
    {"ctrl9IsTheDigit", "", Qt::Key_9, keysControl, "9"},
    {"ctrlPeriod", "", Qt::Key_Period, keysControl, "."},
    {"ctrlSemicolon", "", Qt::Key_Semicolon, keysControl, ";"},
    {"ctrlApostrophe", "", Qt::Key_Apostrophe, keysControl, "'"},
    {"backspace", "", Qt::Key_Backspace, Qt::NoModifier, "\x7f"},
    {"ctrlBackspace", "", Qt::Key_Backspace, keysControl, "\x08"},
    {"shiftBackspace", "", Qt::Key_Backspace, keysShift, "\x7f"},
    {"altBackspace", "", Qt::Key_Backspace, keysAlt, "\x1b\x7f"},
    {"shiftReturn", "", Qt::Key_Return, keysShift, "\r"},
    {"ctrlReturn", "", Qt::Key_Return, keysControl, "\r"},
    {"altReturn", "", Qt::Key_Return, keysAlt, "\x1b\r"},
    {"ctrlTab", "", Qt::Key_Tab, keysControl, "\t"},
    {"shiftTab", "", Qt::Key_Backtab, keysShift, "\x1b[Z"},
    {"altShiftTab", "", Qt::Key_Backtab, keysShift | keysAlt, "\x1b[Z"},
    {"altShiftTabAsTab", "", Qt::Key_Tab, keysShift | keysAlt, "\x1b[Z"},
    {"ctrlEscape", "", Qt::Key_Escape, keysControl, "\x1b"},
    {"ctrlUp", "", Qt::Key_Up, keysControl, "\x1b[1;5A"},
    {"upInApplicationCursorMode", "\x1b[?1h", Qt::Key_Up, Qt::NoModifier, "\x1bOA"},
    {"keypadEnter", "", Qt::Key_Enter, keysKeypad, "\r"},
    {"keypadEnterInApplicationMode", "\x1b=", Qt::Key_Enter, keysKeypad, "\x1bOM"},
    {"keypadDivideInApplicationMode", "\x1b=", Qt::Key_Slash, keysKeypad, "\x1bOo"},
    {"ctrlKeypadEnterInApplicationMode", "\x1b=", Qt::Key_Enter, keysKeypad | keysControl, "\x1bO5M"},
    {"shiftKeypadPlusInApplicationMode", "\x1b=", Qt::Key_Plus, keysKeypad | keysShift, "\x1bO2k"},
    {"ctrlKeypadEnter", "", Qt::Key_Enter, keysKeypad | keysControl, "\r"},
    {"keypadDivideAfterApplicationMode", "\x1b=\x1b>", Qt::Key_Slash, keysKeypad, "/"},
    {"keypadBegin", "\x1b=", Qt::Key_Clear, keysKeypad, "\x1b[E"},
    {"keypadBeginInApplicationCursorMode", "\x1b[?1h", Qt::Key_Clear, keysKeypad, "\x1bOE"},
    {"keypadModeForgottenByAReset", "\x1b=\x1b" "c", Qt::Key_Enter, keysKeypad, "\r"},
    // Only a program that asks gets keys reported in full.
    {"ctrlJReportedWhenAsked", "\x1b[>4;1m", Qt::Key_J, keysControl, "\x1b[106;5u"},
    {"ctrlMReportedWhenFlagsPushed", "\x1b[>1u", Qt::Key_M, keysControl, "\x1b[109;5u"},
    {"ctrlJAfterTheAskingEnds", "\x1b[>4;1m\x1b[>4;0m", Qt::Key_J, keysControl, "\n"},
    {"ctrlJAfterTheFlagsArePopped", "\x1b[>1u\x1b[<u", Qt::Key_J, keysControl, "\n"},
    {"ctrlJAfterAFullReset", "\x1b[>1u\x1b" "c", Qt::Key_J, keysControl, "\n"},
};

class TerminalKeyBytes : public testing::TestWithParam<KeyCase> {};

TEST_P(TerminalKeyBytes, SendsWhatXtermSends)
{
    const KeyCase& c = GetParam();
    TerminalScreen screen(4, 20);
    QByteArray sent;
    screen.setOutput([&sent](QByteArrayView bytes) { sent += bytes.toByteArray(); });
    screen.write(c.before);
    sent.clear();
    screen.sendKey(c.key, c.modifiers, {});
    EXPECT_EQ(sent.toHex(' ').toStdString(), c.sent.toHex(' ').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Keys, TerminalKeyBytes, testing::ValuesIn(keyCases), CaseName{});

// A focused terminal keeps the keys that make its control characters, those
// typed with Shift among them, and its own copy, paste and find; the app's
// other letters take Ctrl+Shift.
TEST(TerminalKeysKept, ControlCharactersStayAndTheAppsLettersTakeShift)
{
    for (const int key : {Qt::Key_W, Qt::Key_2, Qt::Key_8, Qt::Key_Slash, Qt::Key_BracketLeft})
        EXPECT_TRUE(TerminalKeys::keeps(key, keysControl)) << key;
    for (const int key : {Qt::Key_At, Qt::Key_AsciiCircum, Qt::Key_Underscore, Qt::Key_C, Qt::Key_V, Qt::Key_F}) {
        EXPECT_TRUE(TerminalKeys::keeps(key, keysControl | keysShift)) << key;
        EXPECT_FALSE(TerminalKeys::passesOn(key, keysControl | keysShift)) << key;
    }
    EXPECT_FALSE(TerminalKeys::keeps(Qt::Key_W, keysControl | keysShift));
    EXPECT_TRUE(TerminalKeys::passesOn(Qt::Key_W, keysControl | keysShift));
    EXPECT_FALSE(TerminalKeys::keeps(Qt::Key_0, keysControl));
}

} // namespace
