#include "terminal/escape_guard.h"
#include "terminal/terminal_screen.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace {

QByteArray guardUtf8(char32_t character)
{
    QByteArray bytes;
    if (character < 0x80) {
        bytes += char(character);
    } else if (character < 0x800) {
        bytes += char(0xc0 | character >> 6);
        bytes += char(0x80 | (character & 0x3f));
    } else if (character < 0x10000) {
        bytes += char(0xe0 | character >> 12);
        bytes += char(0x80 | (character >> 6 & 0x3f));
        bytes += char(0x80 | (character & 0x3f));
    } else {
        bytes += char(0xf0 | character >> 18);
        bytes += char(0x80 | (character >> 12 & 0x3f));
        bytes += char(0x80 | (character >> 6 & 0x3f));
        bytes += char(0x80 | (character & 0x3f));
    }
    return bytes;
}

QByteArray manyParameters(int count)
{
    QByteArray sequence = "\x1b[";
    for (int i = 0; i < count; ++i)
        sequence += i == 0 ? "1" : ";1";
    return sequence + "m";
}

// A change of style to `count` zeros, as the guard passes it.
QByteArray manyZeros(int count)
{
    return "\x1b[" + QByteArray(count, '0').replace("0", "0;").chopped(1) + "m";
}

// The bytes one at a time, as a slow pipe hands them over.
QList<QByteArray> bytePieces(const QByteArray& bytes)
{
    QList<QByteArray> pieces;
    for (const char byte : bytes)
        pieces.append(QByteArray(1, byte));
    return pieces;
}

// Sixteen separators, an intermediate, then more separators: the guard took
// the separator for the sequence's final byte and cut the intermediate off,
// and the engine, still inside the sequence, counted the later separators
// past its array's end.
const QByteArray separatorsAfterAnIntermediate = "\x1b[;;;;;;;;;;;;;;;;$;m";

// Bytes a program wrote and what the guard passes the engine of them.
struct PassedCase {
    const char* name;
    QByteArray bytes;
    QByteArray passed;
};

// The guard passes the same, given the bytes whole or one at a time.
void expectPassed(std::span<const PassedCase> cases)
{
    for (const auto& [name, bytes, passed] : cases) {
        EscapeGuard whole;
        QByteArray out;
        EXPECT_EQ(whole.filter(bytes, out, 80), bytes.size()) << name;
        EXPECT_EQ(out, passed) << name;
        EscapeGuard pieces;
        QByteArray piecesOut;
        for (const QByteArray& piece : bytePieces(bytes))
            pieces.filter(piece, piecesOut, 80);
        EXPECT_EQ(piecesOut, passed) << name << " byte by byte";
    }
}

struct HostileCase {
    const char* name;
    // Written in this many pieces of the bytes, cut evenly.
    QList<QByteArray> writes;
    QString firstLine;
    int firstColumnFlags;
};

// Each stream ends with text; a stream that crashed or hung the engine never
// gets to show it.
class TerminalScreenHostile : public testing::TestWithParam<HostileCase> {};

TEST_P(TerminalScreenHostile, ShowsWhatFollowsTheSequence)
{
    TerminalScreen screen(4, 20);
    for (const QByteArray& bytes : GetParam().writes)
        screen.write(bytes);
    EXPECT_EQ(screen.lineText(0), GetParam().firstLine);
    EXPECT_EQ(screen.cell(0, 0).style.flags & ~(TerminalStyle::defaultForeground | TerminalStyle::defaultBackground),
              GetParam().firstColumnFlags);
}

const QByteArray seventeen = manyParameters(17);
const QByteArray hundredThousand = manyParameters(100'000);

INSTANTIATE_TEST_SUITE_P(
    Streams, TerminalScreenHostile,
    testing::Values(
        HostileCase{"SeventeenParameters", {seventeen + "ok"}, QStringLiteral("ok"), TerminalStyle::bold},
        HostileCase{"HundredThousandParameters", {hundredThousand + "ok"}, QStringLiteral("ok"), TerminalStyle::bold},
        HostileCase{"ParametersCutAcrossWrites",
                    {hundredThousand.first(50'001), hundredThousand.sliced(50'001), "ok"},
                    QStringLiteral("ok"),
                    TerminalStyle::bold},
        // Parameters past the engine's sixteen apply, each as written: the
        // 1 stays bold, not 11 (a font), and the underline comes after it.
        HostileCase{"ParametersPastTheEnginesSixteen",
                    {"\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;1;1;1;4:3m" "ok"},
                    QStringLiteral("ok"),
                    TerminalStyle::bold | TerminalStyle::underline},
        HostileCase{"HugeCount", {"\x1b[99999999999999999999999999C" "\x1b[99999999999999999999D" "ok"},
                    QStringLiteral("ok"), 0},
        HostileCase{"RepeatAsTheFirstOutput", {"\x1b[1b", "ok"}, QStringLiteral("ok"), 0},
        HostileCase{"RepeatAfterALoneCombiningMark", {"\xcc\x81\x1b[5b", "\rok"}, QStringLiteral("ok"), 0},
        HostileCase{"RepeatAfterAJoiningHangulVowel", {"\xe1\x85\xa0\x1b[5b", "\rok"}, QStringLiteral("ok"), 0},
        // A C1 control written as UTF-8 has a width of -1: the repeat ran backwards for ever.
        HostileCase{"RepeatAfterAControlWrittenAsText", {"\xc2\x85\x1b[3b", "\rok"}, QStringLiteral("ok"), 0},
        HostileCase{"AControlWrittenAsTextMovesNothing", {"a\xc2\x97", "b"}, QStringLiteral("ab"), 0},
        HostileCase{"AControlBehindACutCharacter", {"a\xc2\xc2\x8a\x8a", "b"}, QStringLiteral("a\ufffd\ufffdb"), 0},
        HostileCase{"ACharacterCutAcrossWrites", {"a\xe4", "\xb8", "\xad\x1b[1b"}, QStringLiteral("a中中"), 0},
        HostileCase{"RepeatAfterAReset", {"x\x1b" "c\x1b[3b", "ok"}, QStringLiteral("ok"), 0},
        HostileCase{"RepeatAfterABrokenCharacter", {"\xe2\x82\x1b[3b", "\rok"}, QStringLiteral("ok"), 0},
        HostileCase{"RepeatOfAPrintedCharacter", {"ab\x1b[3b", "c\r\n"}, QStringLiteral("abbbbc"), 0},
        HostileCase{"RepeatCutAcrossWrites", {"x\x1b", "[", "2", "b"}, QStringLiteral("xxx"), 0},
        // After a control, tmux repeats nothing.
        HostileCase{"RepeatAfterACarriageReturn", {"ab\r\x1b[3b"}, QStringLiteral("ab"), 0},
        HostileCase{"RepeatAfterABackspace", {"ab\b\x1b[3b"}, QStringLiteral("ab"), 0},
        HostileCase{"RepeatOfAWideCharacter", {"\xe4\xb8\xad\x1b[1b"}, QStringLiteral("中中"), 0},
        // A wide character repeated at the line's end wraps; the engine wrote past the line.
        HostileCase{"RepeatOfAWideCharacterAtTheEnd", {"\x1b[1;18H\xe4\xb8\xad\x1b[2b\x1b[Hok"},
                    QStringLiteral("ok") + QString(15, u' ') + QStringLiteral("中"), 0},
        HostileCase{"RepeatUpToTheLinesWidth", {"x\x1b[99999b"}, QStringLiteral("xxxxxxxxxxxxxxxxxxxx"), 0},
        HostileCase{"RepeatOfACharacterWithItsMark", {"e\xcc\x81\x1b[2b"}, QStringLiteral("e\u0301e\u0301e\u0301"), 0},
        // Each copy carries every mark, those past the engine's five too.
        HostileCase{"RepeatOfACharacterWithMarksPastTheEngines",
                    {"a\xcc\x81\xcc\x82\xcc\x83\xcc\x84\xcc\x85\xcc\x86\xcc\x87\x1b[2bz"},
                    QStringLiteral("a\u0301\u0302\u0303\u0304\u0305\u0306\u0307").repeated(3) + u'z', 0},
        HostileCase{"SequenceCancelled", {"\x1b[1;2", "\x18ok"}, QStringLiteral("ok"), 0},
        HostileCase{"SeparatorsAfterAnIntermediate", {separatorsAfterAnIntermediate + "ok"}, QStringLiteral("ok"), 0},
        HostileCase{"SeparatorsAfterAnIntermediateByteByByte", bytePieces(separatorsAfterAnIntermediate + "ok"),
                    QStringLiteral("ok"), 0}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// The C1 controls that open strings, written in UTF-8 (mostly characters of
// another code page decoded wrongly), open none: they are dropped as the
// other C1 controls are, and the text after them shows.
// Changes of colour pass to the engine as they stand, and never with more
// parameters or digits than it keeps: a longer list goes as several, cut
// between one attribute and the next, up to thirty-two parameters; colours
// written with colons go as the engine reads them, and underline colours,
// which it would read as other attributes, not at all.
TEST(EscapeGuardStyles, PassWholeWithinTheEnginesLimits)
{
    const PassedCase cases[] = {
        {"trueColour", "\x1b[38;2;200;120;40mok", "\x1b[38;2;200;120;40mok"},
        {"subParameters", "\x1b[4:3;1mok", "\x1b[4:3;1mok"},
        {"sixteenParameters", manyParameters(16), manyParameters(16)},
        {"seventeenParameters", manyParameters(17), manyParameters(16) + "\x1b[1m"},
        {"thirtyThreeParameters", manyParameters(33), manyParameters(16) + manyParameters(16)},
        {"colourKeptWhole", "\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;38;2;10;20;30;1mok",
         "\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0m\x1b[38;2;10;20;30;1mok"},
        {"sixDigits", "\x1b[123456mok", "\x1b[12345mok"},
        {"colonTrueColourWithoutItsSpace", "\x1b[38:2::10:20:30mok", "\x1b[38;2;10;20;30mok"},
        {"colonTrueColourWithItsSpace", "\x1b[48:2:0:10:20:30;1mok", "\x1b[48;2;10;20;30;1mok"},
        {"colonTrueColourShort", "\x1b[38:2:10:20:30mok", "\x1b[38;2;10;20;30mok"},
        {"colonPalette", "\x1b[1;38:5:100mok", "\x1b[1;38;5;100mok"},
        {"underlineColourLeftOut", "\x1b[58:2::1:2:3;4;58;5;9mok", "\x1b[4mok"},
        {"onlyAnUnderlineColour", "\x1b[58;2;1;2;3mok", "\x1b[\x18ok"},
        // A colour cut by the thirty-second parameter is left out whole,
        // written with colons or semicolons; one that ends there is kept.
        {"colonColourCutByTheCap", "\x1b[" + QByteArray(30, '1').replace("1", "0;") + "38:2::10:20:30;1mok",
         manyZeros(16) + "\x1b[" + manyZeros(14).sliced(2) + "ok"},
        {"colourCutByTheCap", "\x1b[" + QByteArray(29, '1').replace("1", "0;") + "38;2;10;20;30;1mok",
         manyZeros(16) + "\x1b[" + manyZeros(13).sliced(2) + "ok"},
        {"colourEndingAtTheCap", "\x1b[" + QByteArray(27, '1').replace("1", "0;") + "38;2;10;20;30;1mok",
         manyZeros(16) + "\x1b[" + manyZeros(11).sliced(2).chopped(1) + ";38;2;10;20;30mok"},
    };
    expectPassed(cases);
}

// A parameter or leader byte out of its place makes the whole sequence
// invalid: the engine, which has seen its "ESC [", is sent a cancel and
// nothing else of it, up to and with its final byte, written whole or a byte
// at a time. Parameters past the engine's cut keep the intermediate after
// them.
TEST(EscapeGuardSequences, AnInvalidSequenceReachesTheEngineAsACancel)
{
    const PassedCase cases[] = {
        {"separatorsAfterAnIntermediate", separatorsAfterAnIntermediate + "ok", "\x1b[\x18ok"},
        {"digitAfterAnIntermediate", "\x1b[$5pok", "\x1b[\x18ok"},
        {"colonAfterAnIntermediate", "\x1b[1 :qok", "\x1b[\x18ok"},
        {"leaderAfterAParameter", "\x1b[1?25hok", "\x1b[\x18ok"},
        {"controlsInsideStillAct", "\x1b[$;\r;\nmok", "\x1b[\x18\r\nok"},
        {"escapeInsideStartsAfresh", "\x1b[$;\x1b[1mok", "\x1b[\x18\x1b[1mok"},
        {"intermediateKeptPastTheCut", "\x1b[" + QByteArray(17, ';') + "$pok", "\x1b[" + QByteArray(15, ';') + "$pok"},
        {"intermediatesKeptPastTheCut", "\x1b[" + QByteArray(20, '1').replace("1", "1;") + " !pok",
         "\x1b[" + QByteArray(16, '1').replace("1", "1;").chopped(1) + " !pok"},
    };
    expectPassed(cases);
    // Every intermediate, however many separators before and after it.
    for (char intermediate = 0x20; intermediate <= 0x2f; ++intermediate) {
        for (const int before : {0, 15, 16, 17, 40}) {
            for (const int after : {1, 3}) {
                const QByteArray bytes =
                    "\x1b[" + QByteArray(before, ';') + intermediate + QByteArray(after, ';') + "mok";
                EscapeGuard guard;
                QByteArray out;
                guard.filter(bytes, out, 80);
                EXPECT_EQ(out, "\x1b[\x18ok") << bytes.toStdString();
            }
        }
    }
}

// Long runs of ASCII go to the screen as they stand, each up to the first
// byte that is not plain text, wherever in a word of eight it falls.
TEST(EscapeGuardPlainRuns, EndAtTheFirstByteThatIsNotPlainText)
{
    for (const char stop : {'\x00', '\x07', '\x1b', '\x1f', '\x7f', '\x80', '\xc3', '\xff'}) {
        for (qsizetype at = 0; at < 40; ++at) {
            SCOPED_TRACE("byte " + std::to_string(static_cast<unsigned char>(stop)) + " at " + std::to_string(at));
            QByteArray bytes(48, 'a');
            bytes[at] = stop;
            QList<QByteArray> runs;
            const EscapeGuard::PlainRuns plain = [&runs](QByteArray& out, QByteArrayView run) {
                out.resize(0);
                runs.append(run.toByteArray());
            };
            EscapeGuard guard;
            QByteArray out;
            guard.filter(bytes, out, 80, plain);
            ASSERT_FALSE(runs.isEmpty());
            if (at >= EscapeGuard::plainRunBytes) {
                EXPECT_EQ(runs.first(), bytes.first(at));
            }
            for (const QByteArray& run : runs)
                EXPECT_FALSE(run.contains(stop));
        }
    }
}

TEST(TerminalScreenControls, StringOpenersWrittenInUtf8AreDropped)
{
    for (const char32_t opener : {U'\u0098', U'\u009e', U'\u009f'}) {
        SCOPED_TRACE(int(opener));
        TerminalScreen screen(4, 20);
        screen.write("a" + guardUtf8(opener) + "b\r\nc");
        EXPECT_EQ(screen.lineText(0), QStringLiteral("ab"));
        EXPECT_EQ(screen.lineText(1), QStringLiteral("c"));
    }
}

// The alignment test fills the screen with E in the default colours, as
// xterm does, whatever the pen; the pen stays for what follows.
TEST(TerminalScreenControls, AlignmentFillsInTheDefaultColours)
{
    TerminalScreen screen(4, 20);
    screen.write("\x1b[1;41;32m\x1b#8\x1b[3;3Hx");
    EXPECT_EQ(screen.lineText(0), QString(20, u'E'));
    EXPECT_EQ(screen.cell(3, 19).style, TerminalStyle{});
    EXPECT_EQ(screen.cell(2, 2).text, QStringLiteral("x"));
    EXPECT_EQ(screen.cell(2, 2).style.foregroundIndex, 2);
}

// The cursor takes the shape the program asks for, and a bell rings for BEL
// alone, not for the BEL that ends a title.
TEST(TerminalScreenControls, CursorShapesAndTheBell)
{
    struct ShapeCase {
        QByteArray bytes;
        TerminalModes::CursorShape shape;
        int bells;
    };
    const ShapeCase cases[] = {
        {"\x1b[4 q", TerminalModes::CursorShape::underline, 0},
        {"\x1b[6 q\x07", TerminalModes::CursorShape::bar, 1},
        {"\x1b[5 q\x1b[2 q", TerminalModes::CursorShape::block, 0},
        {"\x1b[3 q\x1b[0 q\x1b]0;title\x07\x07\x07", TerminalModes::CursorShape::block, 2},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        TerminalScreen screen(4, 20);
        int bells = 0;
        QObject::connect(&screen, &TerminalScreen::bell, [&bells] { ++bells; });
        screen.write(c.bytes);
        EXPECT_EQ(screen.modes().cursorShape, c.shape);
        EXPECT_EQ(bells, c.bells);
    }
}

TEST(TerminalScreenNarrow, AWideCharacterFitsTheNarrowestGrid)
{
    TerminalScreen screen(3, 1);
    screen.write("\xf0\x9f\x98\x80\r\n\xe4\xb8\xad");
    screen.resize(3, 1);
    screen.write("\xe4\xb8\xad");
    EXPECT_EQ(screen.columns(), TerminalScreen::leastColumns);
    EXPECT_EQ(screen.lineText(0), QStringLiteral("😀"));
}

// A grid made shorter under a scroll region and the alternate screen, as a
// fuzzer found it, leaves the cursor on the grid.
TEST(TerminalScreenNarrow, TheCursorStaysOnAGridMadeShorter)
{
    TerminalScreen screen(11, 2);
    const QByteArray stream("\xf0\x9f\x3f\x31\x30\x34\x39\x68\x1b\x5b\x32\x36\x3b\x30\x3b\x30\x74\x22\x5b\x31\x3b\x32\x34\x72\x1b\xa5\xca\x31\x32\x68\x3b\x30\x3b\x30\x74\x22\x5b\x31\x3b\x32\x34\x72\x1b\xa5\xca\x31\x32\x68\x1b\x5b\x7f\x31\x32\x6c\x1b\x5b\x65\x73\x22\x1b\x5b\x7f\x31\x32\x6c\x1b\x5b\x65\x73\x22\x20\x32\x4c\x1b\x5b\x32\x3b\x31\x48\x7e\x1b\x5b\x33\x3b\x31\x9f\x98\x80\x1b\x5b\x31\x5b\x3f\x32\x35\x68", 96);
    for (qsizetype at = 0; at < stream.size(); at += 14)
        screen.write(stream.sliced(at, std::min<qsizetype>(14, stream.size() - at)));
    screen.resize(2, 33);
    EXPECT_GE(screen.cursor().y(), 0);
    EXPECT_LT(screen.cursor().y(), screen.rows());
}

// The engine read outside its grid for a double-width line after a grid
// made shorter, filled by the alignment test, with the sequence cut by it.
TEST(TerminalScreenNarrow, ALineOperationAfterAGridMadeShorterStaysOnIt)
{
    TerminalScreen screen(14, 80);
    screen.write("\x1b#8\x1b#");
    screen.resize(12, 80);
    screen.write("6\x1b#6ok");
    EXPECT_TRUE(screen.lineText(screen.cursor().y()).contains(QStringLiteral("ok"))) << screen.lineText(screen.cursor().y()).toStdString();
}

// A cursor saved on a taller grid comes back below the end of a shorter one,
// where a double-width line read outside the grid.
TEST(TerminalScreenNarrow, ACursorBroughtBackStaysOnAGridMadeShorter)
{
    TerminalScreen screen(10, 10);
    screen.write("\x1b[5;1H\x1b" "7");
    screen.resize(1, 30);
    screen.write("\x1b" "8\x1b#6ok");
    EXPECT_EQ(screen.cursor().y(), 0);
    EXPECT_TRUE(screen.lineText(0).contains(QStringLiteral("ok"))) << screen.lineText(0).toStdString();
}

// A scroll region whose top a grid made shorter leaves below its end: the
// engine's next scroll moved a negative number of lines.
TEST(TerminalScreenNarrow, AScrollRegionBelowAGridMadeShorterScrollsNothingBackwards)
{
    TerminalScreen screen(13, 55);
    screen.write("\x1b[4r\x1b[10;3H");
    screen.resize(2, 39);
    EXPECT_EQ(screen.cursor(), QPoint(2, 1));
    screen.write("a\r\nb\r\nok");
    EXPECT_EQ(screen.lineText(0), QStringLiteral("b"));
    EXPECT_EQ(screen.lineText(1), QStringLiteral("ok"));
}

// Inputs the fuzzer found, written as it writes them: the first byte gives
// the piece size less one, the second the grid (here 1 × 2), the rest is the
// output. A privacy message the engine did not know printed its text, and a
// C1 control in it moved the cursor off the grid's left edge; the next erase
// wrote through a null pointer.
TEST(TerminalScreenNarrow, StringsTheEngineDoesNotKnowKeepTheCursorOnTheGrid)
{
    const char* inputs[] = {
        "ygAAG17CwopUmgDCisIbW1jtvoq7",
        "wAAAAAAAAhteAAAAworAAAAAAAACG14AAADCigDCigDCihtbMztYLDJtdXP+G1sxOzMwbZN+WzAbWzAxOzQ0bWRpGiAeAABUG1tkaRs=",
    };
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        const QByteArray data = QByteArray::fromBase64(input);
        const qsizetype piece = qsizetype(static_cast<unsigned char>(data[0])) + 1;
        const QByteArray output = data.sliced(2);
        TerminalScreen screen(1, 2);
        for (qsizetype at = 0; at < output.size(); at += piece)
            screen.write(output.sliced(at, std::min(piece, output.size() - at)));
        screen.write("\x18\x1b\\\x1b[Hok");
        EXPECT_EQ(screen.lineText(0), QStringLiteral("ok"));
    }
}

// Whatever the character printed before it, a repeat ends: the engine would
// spin on any it gives no column.
TEST(TerminalScreenRepeat, EndsAfterEveryCharacter)
{
    TerminalScreen screen(2, 8);
    QByteArray stream;
    for (char32_t character = 0x80; character <= 0x10FFFF; ++character) {
        if (character >= 0xD800 && character <= 0xDFFF)
            continue;
        stream += '\r' + guardUtf8(character) + "\x1b[2b";
        if (stream.size() > 64 * 1024) {
            screen.write(stream);
            stream.clear();
        }
    }
    screen.write(stream + "\r\nend");
    EXPECT_EQ(screen.lineText(1), QStringLiteral("end"));
}

} // namespace
