#include "terminal/terminal_screen.h"

#include "support/case_name.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

struct StreamCase {
    const char* name;
    QByteArray bytes;
};

const int referenceRows = 8;
const int referenceColumns = 20;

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
    {"alternateScreen", "main text\x1b[?1049h\x1b[Halt\x1b[3;3Hscreen"},
    {"alternateScreenLeft", "main text\x1b[?1049h\x1b[Halt screen\x1b[?1049l after"},
    {"insertDeleteCharacters", "abcdef\x1b[1;3H\x1b[2@\x1b[1;8H\x1b[1P"},
    {"insertDeleteLines", "1\r\n2\r\n3\r\n4\x1b[2;1H\x1b[L\x1b[4;1H\x1b[2M"},
    {"tabs", "a\tb\tc\r\n\x1b[3g\x1b[5G\x1bH\r\tx"},
    {"scrollsOffTheTop", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10"},
    // Emoji newer than the engine's own tables, one wrapped at the margin.
    {"newerEmoji", "a\xf0\x9f\xa5\xba|\xf0\x9f\xa7\x81\r\n123456789012345678x\xf0\x9f\xa5\xba|"},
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
    for (const StreamCase& streamCase : referenceCases)
        cases.append(QJsonObject{{QStringLiteral("rows"), referenceRows},
                                 {QStringLiteral("cols"), referenceColumns},
                                 {QStringLiteral("bytes"), QString::fromLatin1(streamCase.bytes.toBase64())}});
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

TEST_P(TerminalReference, GridMatchesTheReferenceCellByCell)
{
    const auto index = std::distance(std::begin(referenceCases),
                                      std::ranges::find(referenceCases, GetParam().name, &StreamCase::name));
    const QJsonObject expected = s_grids.at(index).toObject();
    TerminalScreen screen(referenceRows, referenceColumns);
    screen.write(GetParam().bytes);
    const QJsonArray rows = expected.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), referenceRows);
    for (int line = 0; line < referenceRows; ++line) {
        const QJsonArray cells = rows.at(line).toArray();
        for (int column = 0; column < referenceColumns; ++column)
            EXPECT_EQ(referenceCell(screen.cell(line, column)).toStdString(), cells.at(column).toString().toStdString())
                << "line " << line << ", column " << column;
    }
    const QJsonArray cursor = expected.value(QStringLiteral("cursor")).toArray();
    EXPECT_EQ(screen.cursor(), QPoint(cursor.at(0).toInt(), cursor.at(1).toInt()));
}

INSTANTIATE_TEST_SUITE_P(Streams, TerminalReference, testing::ValuesIn(referenceCases),
                         CaseName{});

} // namespace
