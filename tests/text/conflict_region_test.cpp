/*
 * Checks how conflict marker lines are found as regions and how one region is replaced by the
 * chosen side. ConflictRegion::find yields the line indexes that ConflictRegion::resolve takes, so
 * a region only fits the text it was found in. Near misses of a marker are tested too: they count
 * as plain text, and a conflict left incomplete gives no region.
 */
#include "text/conflict_region.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ConflictFindCase {
    const char* name;
    QString text;
    // Zero-based line indexes of the start marker, the ancestor marker if there is one, the
    // separator and the end marker, then the two labels with their padding cut off.
    QList<ConflictRegion> regions;
};

TEST(ConflictRegion, FindsClosedRegions)
{
    const QList<ConflictFindCase> cases{
        {"two-way",
         u"<<<<<<< ours\na\n=======\nb\n>>>>>>> theirs\n"_s,
         {{0, std::nullopt, 2, 4, u"ours"_s, u"theirs"_s}}},
        {"with the ancestor",
         u"<<<<<<< ours\na\n||||||| base\nz\n=======\nb\n>>>>>>> theirs\n"_s,
         {{0, 2, 4, 6, u"ours"_s, u"theirs"_s}}},
        {"no label, a padded one",
         u"<<<<<<<\na\n=======\nb\n>>>>>>>  \u00a0side two \t\n"_s,
         {{0, std::nullopt, 2, 4, u""_s, u"side two"_s}}},
        {"a later start marker starts over",
         u"<<<<<<< one\nx\n<<<<<<< two\na\n=======\nb\n>>>>>>> three"_s,
         {{2, std::nullopt, 4, 6, u"two"_s, u"three"_s}}},
        {"no end marker", u"<<<<<<< a\nx\n=======\ny\n"_s, {}},
        {"no separator", u"<<<<<<< a\nx\n>>>>>>> b\n"_s, {}},
        {"two in a row, text between",
         u"<<<<<<< a\n1\n=======\n2\n>>>>>>> b\nmid\n<<<<<<< c\n3\n=======\n4\n>>>>>>> d"_s,
         {{0, std::nullopt, 2, 4, u"a"_s, u"b"_s}, {6, std::nullopt, 8, 10, u"c"_s, u"d"_s}}},
        {"a padded separator; one in the incoming side is text",
         u"<<<<<<< a\n1\n  =======  \n2\n=======\n>>>>>>> b"_s,
         {{0, std::nullopt, 2, 5, u"a"_s, u"b"_s}}},
        {"an end marker before the separator is text",
         u"<<<<<<< a\n>>>>>>> x\n=======\n2\n>>>>>>> b"_s,
         {{0, std::nullopt, 2, 4, u"a"_s, u"b"_s}}},
        {"not markers: eight, a letter, a tab", u"<<<<<<<< a\n<<<<<<<a\n<<<<<<<\tb\n=======\n>>>>>>> c"_s, {}},
        {"not separators: eight, or with text", u"<<<<<<< a\n1\n========\n======= x\n2\n>>>>>>> b"_s, {}},
        {"carriage returns join the lines", u"<<<<<<< a\r\n1\r\n=======\r\n2\r\n>>>>>>> b\r\n"_s, {}},
    };
    for (const ConflictFindCase& example : cases) {
        SCOPED_TRACE(example.name);
        EXPECT_EQ(ConflictRegion::find(example.text), example.regions);
    }
}

TEST(ConflictRegion, ResolvesOneRegionLeavingTheRest)
{
    const QString twoWay =
        u"top\n<<<<<<< ours\na\n=======\nb\n>>>>>>> theirs\nmid\n<<<<<<< x\nc\n=======\nd\n>>>>>>> y\n"_s;
    const QList<ConflictRegion> regions = ConflictRegion::find(twoWay);
    // at() needs an index inside the list, so a wrong count has to end the test here.
    ASSERT_EQ(regions.size(), 2);
    EXPECT_EQ(ConflictRegion::resolve(twoWay, regions.at(0), ConflictChoice::current),
              u"top\na\nmid\n<<<<<<< x\nc\n=======\nd\n>>>>>>> y\n"_s);
    EXPECT_EQ(ConflictRegion::resolve(twoWay, regions.at(1), ConflictChoice::incoming),
              u"top\n<<<<<<< ours\na\n=======\nb\n>>>>>>> theirs\nmid\nd\n"_s);

    const QString threeWay = u"<<<<<<< ours\na\n||||||| base\nz\n=======\nb\n>>>>>>> theirs\n"_s;
    const ConflictRegion region = ConflictRegion::find(threeWay).at(0);
    // The ancestor's z goes with the markers whichever side is kept.
    EXPECT_EQ(ConflictRegion::resolve(threeWay, region, ConflictChoice::current), u"a\n"_s);
    EXPECT_EQ(ConflictRegion::resolve(threeWay, region, ConflictChoice::incoming), u"b\n"_s);
    EXPECT_EQ(ConflictRegion::resolve(threeWay, region, ConflictChoice::both), u"a\nb\n"_s);

    ConflictRegion past = region;
    past.end = 40;
    EXPECT_EQ(ConflictRegion::resolve(threeWay, past, ConflictChoice::both), threeWay);
}

} // namespace
