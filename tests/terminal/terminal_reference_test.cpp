#include "terminal/terminal_screen.h"

#include "support/case_name.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const int referenceRows = 8;
const int referenceColumns = 20;

// The grid resized to `size` (columns, rows), then `bytes` written.
struct StreamStep {
    QSize size;
    QByteArray bytes;
};

struct StreamCase {
    const char* name;
    QByteArray bytes;
    QList<StreamStep> steps = {};
    int rows = referenceRows;
    int columns = referenceColumns;
    int scrollback = 100;
    // Written in pieces this long, as a pseudo-terminal may hand them over;
    // 0 for all at once.
    qsizetype piece = 0;
};

// A shell's prompt, a command and its output line of 150 characters, then
// the prompt again.
QByteArray longOutputLine()
{
    QByteArray line;
    for (int i = 0; i < 15; ++i)
        line += "word" + QByteArray::number(i % 10) + "-abc";
    return "$ cat notes\r\n" + line + "\r\n$ ";
}

// A true-colour gradient of more distinct styles than a 16-bit index holds,
// one character each, scrolled through the grid.
// Numbered lines, as `seq` writes them.
QByteArray numberedLines(int count)
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += QByteArray::number(i) + "\r\n";
    return bytes;
}

QByteArray gradient()
{
    QByteArray bytes;
    for (int i = 0; i < 70'000; ++i) {
        bytes += "\x1b[38;2;" + QByteArray::number(i % 256) + ';' + QByteArray::number(i / 256 % 256) + ';' +
                 QByteArray::number(i / 65'536) + "m#";
        if (i % referenceColumns == referenceColumns - 1)
            bytes += "\r\n";
    }
    return bytes + "\x1b[m";
}

// Byte streams that exercise what full-screen programs lean on.
const StreamCase referenceCases[] = {
    {"plainLines", "hello\r\nworld\r\n  indented"},
    {"sixteenColours", "\x1b[31mred\x1b[42mgreen\x1b[0m \x1b[91;104mbright\x1b[39;49m plain"},
    {"palette256", "\x1b[38;5;196ma\x1b[48;5;21mb\x1b[38;5;244mc\x1b[38;5;9md\x1b[m"},
    {"trueColour", "\x1b[38;2;10;200;30mx\x1b[48;2;255;128;0my\x1b[0mz"},
    {"attributes", "\x1b[1mb\x1b[3mi\x1b[4mu\x1b[7mr\x1b[9ms\x1b[22;23;24;27;29mn"},
    {"cursorMoves", "abcdef\x1b[1;3HX\x1b[2BY\x1b[3DZ\x1b[A\x1b[5CW\x1b[8;20HE"},
    {"eraseInLineAndDisplay", "1234567890\r\nabcdefghij\x1b[1;5H\x1b[K\x1b[2;3H\x1b[1K\x1b[3;1Hqq\x1b[J"},
    {"eraseWithBackground", "\x1b[44mabc\x1b[2;1H\x1b[K\x1b[0m"},
    {"scrollRegion", "1\r\n2\r\n3\r\n4\r\n5\x1b[2;4r\x1b[4;1H\n\nX\x1b[2;1H\x1bMY\x1b[r"},
    {"wideCharacters", "\xe4\xb8\xad\xe6\x96\x87|\xf0\x9f\x98\x80|e\xcc\x81|"},
    {"wideAtMargin", "123456789012345678\xe4\xb8\xad\xe6\x96\x87x"},
    {"wrapAtMargin", "abcdefghijklmnopqrst\r\nline two is exactly twenty!\r\nend"},
    {"pendingWrap", "abcdefghijklmnopqrst\rX"},
    {"repeat", "ab\x1b[3b\r\n\xe4\xb8\xad\x1b[2b\r\n123456789012345678x\x1b[4b|"},
    // A repeat right after one repeats nothing; after a character, it does.
    {"repeatAfterRepeat", "a\x1b[2b\x1b[2b|\x1b[mb\x1b[1b\x1b[3b"},
    // Changes of style with more parameters than the engine holds, up to
    // thirty-two, and colours written with colons, with and without their
    // colour space.
    {"styleOfManyParameters", "\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;1;4mX\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;"
                              "0;0;0;0;0;0;0;0;0;3;9mY\x1b[m"},
    {"coloursWrittenWithColons", "\x1b[38:2::10:20:30mA\x1b[48:2:0:1:2:3mB\x1b[38:5:100;48:5:7mC\x1b[m"},
    {"alternateScreen", "main text\x1b[?1049h\x1b[Halt\x1b[3;3Hscreen"},
    {"alternateScreenLeft", "main text\x1b[?1049h\x1b[Halt screen\x1b[?1049l after"},
    {"insertDeleteCharacters", "abcdef\x1b[1;3H\x1b[2@\x1b[1;8H\x1b[1P"},
    {"insertDeleteLines", "1\r\n2\r\n3\r\n4\x1b[2;1H\x1b[L\x1b[4;1H\x1b[2M"},
    {"tabs", "a\tb\tc\r\n\x1b[3g\x1b[5G\x1bH\r\tx"},
    {"scrollsOffTheTop", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10"},
    // Emoji newer than the engine's own tables, one wrapped at the margin.
    {"newerEmoji", "a\xf0\x9f\xa5\xba|\xf0\x9f\xa7\x81\r\n123456789012345678x\xf0\x9f\xa5\xba|"},
    // Narrowed and widened back, the window shows its text as before.
    {.name = "longLineNarrowedAndWidened", .bytes = longOutputLine(),
     .steps = {{{53, 8}, ""}, {{133, 8}, "ls"}}, .columns = 133},
    // Lines run into the scrollback when narrowed and come back out widened;
    // a line the program broke at the edge stays broken.
    {.name = "narrowedIntoTheScrollback",
     .bytes = "first line is long enough to wrap\r\nabcdefghijklmnopqrst\r\nshort\r\n\x1b[31m\xe4\xb8\xad\xe6\x96\x87 "
              "wide text here\x1b[m\r\n> ",
     .steps = {{{9, 4}, "x"}, {{20, 4}, "y"}, {{26, 6}, "z"}}, .rows = 4},
    // A wrapped line erased in part stays one line, its blanks kept where
    // they were; a character written over the start of the row it wrapped
    // into keeps it whole; a row erased whole breaks it.
    {.name = "wrappedLinesEditedThenResized",
     .bytes = "abcdefghijklmnopqrstUVWXYZ\x1b[1;6H\x1b[K\x1b[2;3H\x1b[1K\x1b[3;1H"
              "ABCDEFGHIJKLMNOPQRSTuvw\x1b[4;1HX\x1b[5;1H0123456789012345678901\x1b[6;1H\x1b[2K\x1b[7;1H$ ",
     .steps = {{{30, 8}, "a"}}},
    // Bringing back a cursor that was never saved: the reset's pen and
    // place, the cursor still shown.
    {"restoreNeverSaved", "\x1b[5;5Hbefore\x1b" "8after"},
    {"leaveAlternateNeverEntered", "\x1b[3;3Hprompt$ \x1b[?1049lls"},
    {"restoreAfterFullReset", "\x1b[31m\x1b[4;4H\x1b" "7\x1b" "c\x1b" "8text"},
    // ncurses turns mouse reporting on with its encoding in one list, and
    // off again the same way.
    {"mouseModesJoined", "\x1b[?1049h\x1b[?1006;1000h\x1b[?25l\x1b[Hhtop"},
    {"mouseModesResetJoined", "\x1b[?1049h\x1b[?1006;1000h\x1b[?1000;1006l\x1b[?1049;25lshell"},
    {"modeListWithAutowrapOff", "\x1b[?1002;7;25l\x1b[?7;1002hABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    // Erasing takes the background from the pen, nothing else.
    {"erasedCellsTakeOnlyTheBackground",
     "\x1b[1;4;7;31;44mabcdef\x1b[1;3H\x1b[K\x1b[2;1Hline\x1b[1G\x1b[2X\x1b[2@\x1b[3;1H\x1b[L\x1b[0m"},
    // Text written protected outlives a selective erase; a scroll longer
    // than the screen blanks it and keeps nothing; a region at the top
    // scrolls its lines away.
    {"selectiveErase", "\x1b[1\"qkeep\x1b[0\"qgone\r\nx\x1b[1\"qy\x1b[0\"q\x1b[?2J"},
    {"scrollMoreThanTheScreen", "1\r\n2\r\n3\x1b[20S"},
    {"scrollRegionAtTheTop", "1\r\n2\r\n3\r\n4\r\n5\x1b[1;3r\x1b[3;1H\n\nX\x1b[r"},
    // A character written over half of a wide one leaves no half shown.
    {"wideOverwritten", "\xe4\xb8\xad\xe6\x96\x87\rx\x1b[1;4Hy\r\n\xe4\xb8\xad\xe6\x96\x87\x1b[2;2H\xe4\xb8\xad"},
    // The cursor saved with DECSC keeps the character sets: lines drawn in
    // graphics after it is brought back, in G0 and in G1 shifted in.
    {"characterSetsSavedWithTheCursor",
     "\x1b(0\x1b" "7\x1b(B\x1b" "8qqqq\x1b(B\r\n\x1b)0\x0e\x1b" "7\x0f\x1b" "8qq\x0f"},
    {"graphicsLessAndGreater", "\x1b(0xyz\x1b[2by\x1b(B yz"},
    // Deleting, erasing or inserting at half a wide character blanks its
    // other half.
    {"wideCharacterHalfDeletedOrErased",
     "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe7\xac\xa6\x1b[3D\x1b[1P|\r\n"
     "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe7\xac\xa6\x1b[3D\x1b[1X|\r\n"
     "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe7\xac\xa6\x1b[1;4H\x1b[3;6H\x1b[1@|"},
    // Marks past the engine's five stay on their character, at the margin
    // too.
    {"manyMarksStacked", "a\xcc\x81\xcc\x82\xcc\x83\xcc\x84\xcc\x85\xcc\x86\xcc\x87\xcc\x88" "b\r\n"
                         "0123456789012345678e\xcd\x93\xcd\x94\xcd\x95\xcd\x96\xcd\x97\xcd\x98\xcd\x99x"},
    // More distinct styles than the table holds: lines scrolled off keep
    // their colours once the first ones are gone.
    {.name = "gradientBeyondTheStyleTable", .bytes = gradient(), .scrollback = 50},
    // The lines scrolled off are erased, as `clear` erases them, even cut
    // between reads, and a grid made taller then has none to bring back;
    // erasing the screen keeps them, and so does the alternate screen,
    // which has none of its own.
    {"scrollbackErased", numberedLines(50) + "\x1b[3J"},
    {.name = "scrollbackErasedByClear", .bytes = numberedLines(50) + "\x1b[H\x1b[2J\x1b[3J$ ",
     .steps = {{{20, 12}, "ls"}}, .piece = 2},
    {"scrollbackErasedOnTheAlternateScreen", numberedLines(50) + "\x1b[?1049h\x1b[3Jtop\x1b[?1049l"},
    {"screenErasedScrollbackKept", numberedLines(50) + "\x1b[2J\x1b[1;3J"},
    {"scrollbackErasedSelectively", numberedLines(50) + "\x1b[?3J"},
    // Graphics probes and the other strings are swallowed, even cut.
    {.name = "applicationStringsSwallowed",
     .bytes = "a\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\b\x1b^privacy\x07still\x1b\\c\x1bXstart\x1b\\d"
              "\x1b_apc\xc2\x9c" "e\x1bXsos\x18g",
     .piece = 3},
};

QString referenceColour(const TerminalStyle& style, bool foreground)
{
    const auto flag = foreground ? TerminalStyle::defaultForeground : TerminalStyle::defaultBackground;
    if (style.has(flag))
        return QStringLiteral("d");
    const int index = foreground ? style.foregroundIndex : style.backgroundIndex;
    if (index >= 0)
        return QStringLiteral("p%1").arg(index);
    const QRgb rgb = foreground ? style.foreground : style.background;
    return QStringLiteral("r%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

QString referenceCell(const TerminalCell& cell)
{
    QString flags;
    for (const auto& [flag, letter] : {std::pair{TerminalStyle::bold, u'b'}, {TerminalStyle::italic, u'i'},
                                       {TerminalStyle::underline, u'u'}, {TerminalStyle::reverse, u'r'},
                                       {TerminalStyle::strike, u's'}})
        if (cell.style.has(flag))
            flags += letter;
    return QStringList{cell.text, QString::number(cell.width), flags, referenceColour(cell.style, true),
                       referenceColour(cell.style, false)}
        .join(u'|');
}

QJsonArray referenceGrids()
{
    QJsonArray cases;
    for (const StreamCase& streamCase : referenceCases) {
        QJsonArray steps;
        for (const StreamStep& step : streamCase.steps)
            steps.append(QJsonObject{{QStringLiteral("rows"), step.size.height()},
                                     {QStringLiteral("cols"), step.size.width()},
                                     {QStringLiteral("bytes"), QString::fromLatin1(step.bytes.toBase64())}});
        cases.append(QJsonObject{{QStringLiteral("rows"), streamCase.rows},
                                 {QStringLiteral("cols"), streamCase.columns},
                                 {QStringLiteral("scrollback"), streamCase.scrollback},
                                 {QStringLiteral("bytes"), QString::fromLatin1(streamCase.bytes.toBase64())},
                                 {QStringLiteral("steps"), steps}});
    }
    QProcess node;
    node.start(QStandardPaths::findExecutable(QStringLiteral("node")),
               {QStringLiteral(XTERM_GRID_SCRIPT), QStringLiteral(TAVRIN_TEST_PEERS)});
    node.write(QJsonDocument(cases).toJson(QJsonDocument::Compact));
    node.closeWriteChannel();
    node.waitForFinished(120000);
    EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(node.readAllStandardOutput()).array();
}

class TerminalReference : public testing::TestWithParam<StreamCase> {
protected:
    static void SetUpTestSuite()
    {
        if (!QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() &&
            QFile::exists(QStringLiteral(TAVRIN_TEST_PEERS) + QStringLiteral("/@xterm/headless/package.json")))
            s_grids = referenceGrids();
    }
    void SetUp() override
    {
        if (s_grids.isEmpty())
            GTEST_SKIP() << "node or @xterm/headless is not installed in " << TAVRIN_TEST_PEERS;
    }
    static inline QJsonArray s_grids;
};

void writeInPieces(TerminalScreen& screen, const QByteArray& bytes, qsizetype piece)
{
    for (qsizetype at = 0; at < bytes.size(); at += piece > 0 ? piece : bytes.size())
        screen.write(bytes.sliced(at, std::min(piece > 0 ? piece : bytes.size(), bytes.size() - at)));
}

// Lines of the screen against the reference's, the first of them numbered
// `first`.
void expectLines(const TerminalScreen& screen, const QJsonArray& lines, int first)
{
    for (int line = 0; line < lines.size(); ++line) {
        const QJsonArray cells = lines.at(line).toArray();
        for (int column = 0; column < screen.columns(); ++column)
            EXPECT_EQ(referenceCell(screen.cell(first + line, column)).toStdString(),
                      cells.at(column).toString().toStdString())
                << "line " << first + line << ", column " << column;
    }
}

const char* referenceMouse(TerminalModes::Mouse mouse)
{
    switch (mouse) {
    case TerminalModes::Mouse::off:
        return "off";
    case TerminalModes::Mouse::click:
        return "click";
    case TerminalModes::Mouse::drag:
        return "drag";
    case TerminalModes::Mouse::motion:
        return "motion";
    }
    return "";
}

TEST_P(TerminalReference, GridMatchesTheReferenceCellByCell)
{
    const StreamCase& streamCase = GetParam();
    const auto index = std::distance(std::begin(referenceCases),
                                      std::ranges::find(referenceCases, streamCase.name, &StreamCase::name));
    const QJsonObject expected = s_grids.at(index).toObject();
    TerminalScreen screen(streamCase.rows, streamCase.columns, streamCase.scrollback);
    writeInPieces(screen, streamCase.bytes, streamCase.piece);
    for (const StreamStep& step : streamCase.steps) {
        screen.resize(step.size.height(), step.size.width());
        writeInPieces(screen, step.bytes, streamCase.piece);
    }
    const QJsonArray rows = expected.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), screen.rows());
    expectLines(screen, rows, 0);
    const QJsonArray scrollback = expected.value(QStringLiteral("scrollback")).toArray();
    ASSERT_EQ(screen.scrollbackSize(), scrollback.size());
    expectLines(screen, scrollback, -screen.scrollbackSize());
    const QJsonArray cursor = expected.value(QStringLiteral("cursor")).toArray();
    EXPECT_EQ(screen.cursor(), QPoint(cursor.at(0).toInt(), cursor.at(1).toInt()));
    const QJsonObject modes = expected.value(QStringLiteral("modes")).toObject();
    EXPECT_EQ(referenceMouse(screen.modes().mouse), modes.value(QStringLiteral("mouse")).toString().toStdString());
    EXPECT_EQ(screen.modes().alternateScreen, modes.value(QStringLiteral("alternateScreen")).toBool());
    if (const QJsonValue visible = modes.value(QStringLiteral("cursorVisible")); visible.isBool()) {
        EXPECT_EQ(screen.modes().cursorVisible, visible.toBool());
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, TerminalReference, testing::ValuesIn(referenceCases),
                         CaseName{});

} // namespace
