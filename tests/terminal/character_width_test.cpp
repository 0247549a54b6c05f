#include "terminal/character_width.h"
#include "terminal/terminal_screen.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale.h>
#include <wchar.h>

namespace {

// The columns the C library gives, in the locale the programs on a terminal
// run in; one for what it does not print, as the table says.
class LibraryWidths {
public:
    LibraryWidths() : m_locale(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr))), m_before(uselocale(m_locale)) {}
    ~LibraryWidths()
    {
        uselocale(m_before);
        freelocale(m_locale);
    }
    bool available() const { return m_locale != locale_t(nullptr); }
    int columns(char32_t character) const
    {
        const int width = wcwidth(wchar_t(character));
        return width < 0 ? 1 : width;
    }

private:
    locale_t m_locale;
    locale_t m_before;
};

QByteArray widthUtf8(char32_t character)
{
    return QString::fromUcs4(&character, 1).toUtf8();
}

TEST(CharacterWidth, AgreesWithTheCLibraryOnEveryCodePoint)
{
    const LibraryWidths library;
    ASSERT_TRUE(library.available());
    int differing = 0;
    for (char32_t character = 0; character <= 0x10FFFF; ++character) {
        if (CharacterWidth::columns(character) == library.columns(character))
            continue;
        if (++differing <= 20)
            ADD_FAILURE() << std::hex << "U+" << unsigned(character) << ": " << CharacterWidth::columns(character)
                          << " columns, the C library " << library.columns(character);
    }
    EXPECT_EQ(differing, 0);
}

// Every printable character takes the columns the table gives, also where the
// engine's own tables say otherwise: a line editor counting with the C library
// then finds its cursor where the screen has it.
TEST(CharacterWidth, TheScreenTakesEveryCharacterAtTheTablesWidth)
{
    const LibraryWidths library;
    ASSERT_TRUE(library.available());
    TerminalScreen screen(2, 10);
    int differing = 0;
    for (char32_t character = 0xA0; character <= 0x10FFFF; ++character) {
        if ((character >= 0xD800 && character <= 0xDFFF) || wcwidth(wchar_t(character)) < 0)
            continue;
        screen.write("\r\x1b[Ka" + widthUtf8(character) + "|");
        const int columns = CharacterWidth::columns(character);
        const QString expected = columns == 0 ? QStringLiteral("a") + QString::fromUcs4(&character, 1)
                                              : QString::fromUcs4(&character, 1);
        const TerminalCell cell = screen.cell(0, columns == 0 ? 0 : 1);
        if (screen.cursor().x() == 2 + columns && cell.text == expected && cell.width == std::max(columns, 1))
            continue;
        if (++differing <= 20)
            ADD_FAILURE() << std::hex << "U+" << unsigned(character) << ": the cursor at " << screen.cursor().x()
                          << " for " << columns << " columns, the cell " << cell.text.toStdString() << " of width "
                          << cell.width;
    }
    EXPECT_EQ(differing, 0);
}

struct WidthCase {
    const char* name;
    QByteArray bytes;
    // The cells of the first line, a cell of no width as "-", and the cursor's column.
    QStringList cells;
    int cursor;
};

const WidthCase widthCases[] = {
    // U+1F97A, newer than the engine's tables.
    {"newerEmojiTakesTwo", "a\xf0\x9f\xa5\xba" "b", {"a", "\U0001F97A", "-", "b"}, 4},
    {"emojiOverwritesBoth", "xyz\r\xf0\x9f\xa5\xba", {"\U0001F97A", "-", "z"}, 2},
    {"emojiRepeated", "\xf0\x9f\xa5\xba\x1b[2b", {"\U0001F97A", "-", "\U0001F97A", "-", "\U0001F97A", "-"}, 6},
    // U+1AB0, a mark the engine took for a character of its own.
    {"newerMarkJoins", "e\xe1\xaa\xb0x", {"e\u1AB0", "x"}, 2},
    // U+1F93B, narrow now, wide in the engine's tables.
    {"narrowedSymbolTakesOne", "\xf0\x9f\xa4\xbbx", {"\U0001F93B", "x"}, 2},
    // U+0600, a sign that the engine joined to the character before.
    {"numberSignStandsAlone", "1\xd8\x80" "2", {"1", "\u0600", "2"}, 3},
};

class CharacterWidthOnTheScreen : public testing::TestWithParam<WidthCase> {};

TEST_P(CharacterWidthOnTheScreen, CellsAndCursorFollowTheTable)
{
    TerminalScreen screen(3, 10);
    screen.write(GetParam().bytes);
    QStringList cells;
    for (int column = 0; column < int(GetParam().cells.size()); ++column) {
        const TerminalCell cell = screen.cell(0, column);
        cells.append(cell.width == 0 ? QStringLiteral("-") : cell.text);
    }
    EXPECT_EQ(cells, GetParam().cells);
    EXPECT_EQ(screen.cursor(), QPoint(GetParam().cursor, 0));
}

INSTANTIATE_TEST_SUITE_P(Characters, CharacterWidthOnTheScreen, testing::ValuesIn(widthCases), CaseName{});

TEST(CharacterWidth, TheScrollbackKeepsTheCharactersAndTheirWidths)
{
    TerminalScreen screen(2, 10);
    screen.write("\xf0\x9f\xa5\xba" "e\xe1\xaa\xb0|\r\n1\r\n2\r\n");
    ASSERT_EQ(screen.scrollbackSize(), 2);
    EXPECT_EQ(screen.lineText(-2), QStringLiteral("\U0001F97Ae\u1AB0|"));
    EXPECT_EQ(screen.cell(-2, 0).width, 2);
    screen.resize(4, 10);
    EXPECT_EQ(screen.lineText(0), QStringLiteral("\U0001F97Ae\u1AB0|"));
    EXPECT_EQ(screen.cell(0, 1).width, 0);
    EXPECT_EQ(screen.text({0, 0}, {3, 0}), QStringLiteral("\U0001F97Ae\u1AB0|"));
}

} // namespace
