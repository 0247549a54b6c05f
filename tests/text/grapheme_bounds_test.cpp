#include "text/grapheme_bounds.h"

#include "support/case_name.h"

#include <QString>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// "a", then a character, then "b": whatever range falls on the character
// grows to all of it, and a range that is already whole stays as it is.
struct WidenCase {
    std::string name;
    QString character;
    TextRange range;
    TextRange widened;
};

// One of the characters, at the start, inside and at the end.
QString around(const QString& character)
{
    return u"a"_s + character + u"b"_s;
}

const QString astral = u"\U0001F600"_s;
const QString combining = u"e\u0301\u0323"_s;
const QString zwjEmoji = u"\U0001F469\u200D\U0001F4BB"_s;
const QString tab = u"\t"_s;

class GraphemeWidening : public testing::TestWithParam<WidenCase> {};

TEST_P(GraphemeWidening, GrowsARangeToWholeCharacters)
{
    const WidenCase& row = GetParam();
    const QString text = around(row.character);
    EXPECT_EQ(GraphemeBounds(text).widened(row.range), row.widened);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GraphemeWidening,
    testing::Values(WidenCase{"AstralStart", astral, {1, 1}, {1, 2}},
                    WidenCase{"AstralInside", astral, {2, 0}, {1, 0}},
                    WidenCase{"AstralEnd", astral, {2, 1}, {1, 2}},
                    WidenCase{"CombiningStart", combining, {1, 1}, {1, 3}},
                    WidenCase{"CombiningInside", combining, {2, 1}, {1, 3}},
                    WidenCase{"CombiningEnd", combining, {3, 1}, {1, 3}},
                    WidenCase{"ZwjEmojiStart", zwjEmoji, {1, 1}, {1, 5}},
                    WidenCase{"ZwjEmojiInside", zwjEmoji, {3, 0}, {1, 0}},
                    WidenCase{"ZwjEmojiEnd", zwjEmoji, {4, 2}, {1, 5}},
                    WidenCase{"TabStart", tab, {1, 0}, {1, 0}},
                    WidenCase{"TabWhole", tab, {1, 1}, {1, 1}},
                    WidenCase{"TabEnd", tab, {2, 1}, {2, 1}},
                    WidenCase{"ReachingIntoTheCharacter", astral, {0, 2}, {0, 3}},
                    WidenCase{"ReachingOutOfTheCharacter", combining, {2, 3}, {1, 4}},
                    WidenCase{"PastTheText", astral, {9, 2}, {4, 0}}),
    CaseName{});

TEST(GraphemeBounds, ALineFeedStandsAloneEvenAfterACarriageReturn)
{
    // A lone carriage return before a line feed stays in a line's text; the
    // line's end is never moved past its feed.
    const QString text = u"a\r\nb"_s;
    const GraphemeBounds bounds(text);
    EXPECT_TRUE(bounds.isBoundary(2));
    EXPECT_EQ(bounds.widened({0, 2}), (TextRange{0, 2}));
}

TEST(GraphemeBounds, FindsTheCharacterFarIntoALongLine)
{
    QString text(200'000, u'x');
    text.insert(150'000, u"\U0001F469\u200D\U0001F4BB"_s);
    const GraphemeBounds bounds(text);
    EXPECT_EQ(bounds.start(150'003), 150'000);
    EXPECT_EQ(bounds.end(150'001), 150'005);
    EXPECT_TRUE(bounds.isBoundary(150'005));
}

} // namespace
