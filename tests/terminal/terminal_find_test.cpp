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
        {.line = 0, .column = 6, .columns = 5},
        {.line = 1, .column = 5, .columns = 5},
        {.line = 5, .column = 0, .columns = 5},
        {.line = 5, .column = 6, .columns = 5},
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

} // namespace
