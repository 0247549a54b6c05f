#include "terminal/terminal_find.h"
#include "terminal/terminal_screen.h"

#include <gtest/gtest.h>

namespace {

using Match = TerminalFind::Match;

// Matches are found in the scrollback and on the screen, letter case
// ignored, in the columns they show in after wide and marked characters;
// the newest is shown first, and steps go round both ways.
TEST(TerminalFind, FindsInTheScrollbackAndOnTheScreen)
{
    TerminalScreen screen(4, 20, 100);
    screen.write("first Error here\r\n\xe4\xb8\xad e\xcc\x81 error\r\nnothing\r\n\r\n\r\nERROR error\r\n$ ");
    ASSERT_EQ(screen.scrollbackSize(), 3);
    TerminalFind find(screen);
    find.find(QStringLiteral("error"));
    const std::vector<Match> expected = {
        {.line = 0, .column = 6, .endLine = 0, .endColumn = 11},
        {.line = 1, .column = 5, .endLine = 1, .endColumn = 10},
        {.line = 5, .column = 0, .endLine = 5, .endColumn = 5},
        {.line = 5, .column = 6, .endLine = 5, .endColumn = 11},
    };
    EXPECT_EQ(find.matches(), expected);
    EXPECT_EQ(find.count(), QStringLiteral("4 of 4"));
    EXPECT_EQ(screen.lineCounted(find.shown()->line), 2);
    find.step(Toward::previous);
    EXPECT_EQ(find.count(), QStringLiteral("3 of 4"));
    for (int step = 0; step < 3; ++step)
        find.step(Toward::previous);
    EXPECT_EQ(find.count(), QStringLiteral("4 of 4"));
    find.step(Toward::next);
    EXPECT_EQ(find.count(), QStringLiteral("1 of 4"));
}

// The match shown stays shown while output scrolls and adds matches after
// it; a text found nowhere says so, and no text says nothing.
TEST(TerminalFind, TheMatchShownOutlivesNewOutput)
{
    TerminalScreen screen(4, 20, 100);
    screen.write("needle one\r\nneedle two\r\n");
    TerminalFind find(screen);
    find.find(QStringLiteral("NEEDLE"));
    find.step(Toward::previous);
    const Match shown = *find.shown();
    EXPECT_EQ(find.count(), QStringLiteral("1 of 2"));
    screen.write("a\r\nb\r\nc\r\nneedle three\r\n");
    find.find(find.text());
    EXPECT_EQ(find.shown(), shown);
    EXPECT_EQ(find.count(), QStringLiteral("1 of 3"));
    find.find(QStringLiteral("haystack"));
    EXPECT_EQ(find.count(), QStringLiteral("Not found"));
    EXPECT_FALSE(find.shown());
    find.step(Toward::next);
    find.find(QString());
    EXPECT_EQ(find.count(), QString());
}

// A match the margin wrapped into the next line is found and covers both;
// text the program broke at the margin with a line feed is two lines.
TEST(TerminalFind, FindsAcrossTheMarginsWrap)
{
    TerminalScreen screen(6, 20, 100);
    screen.write(QByteArray(18, '0') + "NEEDLE\r\nneedle\r\n" + QByteArray(18, '1') + "NE\r\nEDLE");
    TerminalFind find(screen);
    find.find(QStringLiteral("needle"));
    const std::vector<Match> expected = {
        {.line = 0, .column = 18, .endLine = 1, .endColumn = 4},
        {.line = 2, .column = 0, .endLine = 2, .endColumn = 6},
    };
    EXPECT_EQ(find.matches(), expected);
    EXPECT_EQ(find.count(), QStringLiteral("2 of 2"));
}

// A match takes whole characters: a letter is not found as the base of a
// letter with a mark, nor as half of a wide character's pair; the marked
// letter is found whole.
TEST(TerminalFind, MatchesStartAndEndOnWholeCharacters)
{
    TerminalScreen screen(2, 20, 100);
    screen.write("e\xcc\x81 \xf0\x9f\x98\x80 e\xcc\x81" "e");
    TerminalFind find(screen);
    const struct {
        QString text;
        std::vector<Match> matches;
    } cases[] = {
        {QStringLiteral("e"), {{.line = 0, .column = 6, .endLine = 0, .endColumn = 7}}},
        {QStringLiteral("e\u0301"),
         {{.line = 0, .column = 0, .endLine = 0, .endColumn = 1}, {.line = 0, .column = 5, .endLine = 0, .endColumn = 6}}},
        {QStringLiteral("\u0301"), {}},
        {QStringLiteral("\U0001F600"), {{.line = 0, .column = 2, .endLine = 0, .endColumn = 4}}},
        {QString(QChar(0xDE00)), {}},
    };
    for (const auto& [text, matches] : cases) {
        find.find(text);
        EXPECT_EQ(find.matches(), matches) << text.toStdString();
    }
}

} // namespace
