/*
 * Pins down how JSON text becomes a JSON value and how a value becomes text again. The tests cover
 * the kinds of value, member lookup, integer reading, encoding, equality and the refusal of
 * malformed input. Many of them lean on equality between values, so a change to comparison can
 * show up far from the test that names it.
 */
#include "lsp/json.h"
#include "lsp_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

TEST(JSON, KeepsBooleansApartFromNumbers)
{
    EXPECT_EQ(parsed("true").kind(), JSON::Kind::boolean);
    EXPECT_EQ(parsed("1").number(), 1.0);
    EXPECT_NE(parsed("true"), parsed("1"));
    EXPECT_EQ(JSON(7), parsed("7"));
    EXPECT_EQ(parsed("7.0"), parsed("7"));
}

TEST(JSON, ParsesSingleScalarsAsDocuments)
{
    EXPECT_EQ(parsed("  3 "), JSON(3));
    EXPECT_EQ(parsed("\"x\""), JSON(u"x"_s));
    EXPECT_TRUE(parsed("null").isNull());
}

TEST(JSON, TellsANullMemberFromAnAbsentOne)
{
    const JSON object = parsed(R"({"a": null})");
    ASSERT_NE(object.find(u"a"_s), nullptr);
    EXPECT_TRUE(object.find(u"a"_s)->isNull());
    EXPECT_EQ(object.find(u"b"_s), nullptr);
    // Looking up a member in something that isn't an object gives a null pointer, as for an absent
    // key.
    EXPECT_EQ(JSON(3).find(u"a"_s), nullptr);
}

TEST(JSON, ReadsIntegersOnlyWhenExactAndBelowTheBound)
{
    EXPECT_EQ(JSON(3.0).integer(), 3);
    EXPECT_EQ(JSON(-0.0).integer(), 0);
    // The largest whole number accepted; 1e15, one more, is refused below, as is its negative.
    EXPECT_EQ(JSON(999999999999999.0).integer(), 999999999999999);
    // Strings and booleans are not converted, even when they look like a number.
    for (const JSON& none : {JSON(2.5), JSON(1e15), JSON(-1e15), JSON(std::nan("")), JSON(u"3"_s), JSON(true)})
        EXPECT_FALSE(none.integer().has_value());
}

TEST(JSON, WritesCompactTextWithPlainSlashesAndIntegralNumbers)
{
    EXPECT_EQ(JSON(1.0).encoded(), "1");
    EXPECT_EQ(JSON(0.5).encoded(), "0.5");
    // At the bound where integer() stops, a whole number is written with an exponent instead of
    // plain digits.
    EXPECT_EQ(JSON(1e15).encoded(), "1e+15");
    EXPECT_EQ(JSON::object({{u"uri"_s, u"file:///tmp/a b/c.ts"_s}}).encoded(), R"({"uri":"file:///tmp/a b/c.ts"})");
    EXPECT_EQ(JSON::array({true, JSON(), u"q\"\n\u0001"_s}).encoded(), R"([true,null,"q\"\n\u0001"])");
    // JSON has no notation for infinity, so null takes its place.
    EXPECT_EQ(JSON(std::numeric_limits<double>::infinity()).encoded(), "null");
}

TEST(JSON, RoundTripsThroughText)
{
    const char* text = R"({"a":[1,2.5,-3e-7,"é😀\\\/"],"b":{"c":false,"d":null},"e":""})";
    const JSON value = parsed(text);
    EXPECT_EQ(*value.find({u"a"_s})->array()->at(3).string(), u"é😀\\/"_s);
    // Values are compared, not texts, since a number or an escape may be spelled differently once
    // written.
    EXPECT_EQ(JSON::parse(value.encoded()).value(), value);
    EXPECT_EQ(parsed(R"("\ud83d\ude00")"), JSON(u"😀"_s));
}

// A surrogate without its partner has no UTF-8 form; it must still read back
// as the same unit, not as a replacement character.
TEST(JSON, RoundTripsLoneSurrogatesAsEscapes)
{
    // The cases are a lone low half, a lone high half, two halves in the wrong order, and halves
    // beside a letter or a complete pair.
    for (const char* text :
         {R"("a\ude00b")", R"("\ud83d")", R"("\ude83\ud83d")", R"(["\ud83dx","\ud83d\ude00\ude00"])"}) {
        const JSON value = parsed(text);
        const QByteArray encoded = value.encoded();
        EXPECT_EQ(JSON::parse(encoded).value(), value) << text << " became " << encoded.constData();
    }
    // Only the lone half is escaped; the é after it stays plain UTF-8.
    EXPECT_EQ(JSON(QString(QChar(0xDE00)) + u"é"_s).encoded(), R"("\ude00é")");
}

TEST(JSON, ComparesObjectsRegardlessOfOrderAndArraysByOrder)
{
    EXPECT_EQ(parsed(R"({"a":1,"b":2})"), parsed(R"({"b":2,"a":1})"));
    EXPECT_NE(parsed("[1,2]"), parsed("[2,1]"));
    // Numbers compare as doubles do: NaN differs from itself, and the two zeros are equal.
    EXPECT_NE(JSON(std::nan("")), JSON(std::nan("")));
    EXPECT_EQ(JSON(0.0), JSON(-0.0));
}

TEST(JSON, KeepsTheLastOfARepeatedKey)
{
    EXPECT_EQ(parsed(R"({"a": 1, "b": 2, "a": 3})"), parsed(R"({"b": 2, "a": 3})"));
    QByteArray many = "{";
    // Keys run from k0 to k39999, and the last 10000 rounds repeat k0 to k9999 with new values.
    for (int n = 0; n < 50000; ++n)
        many += "\"k" + QByteArray::number(n % 40000) + "\": " + QByteArray::number(n) + ",";
    many += "\"end\": true}";
    const JSON large = JSON::parse(many).value();
    // The 40000 distinct keys and "end".
    EXPECT_EQ(large.object()->size(), 40001);
    // First written as 5, then replaced in round 40005; k39999 comes up only once and keeps its
    // value.
    EXPECT_EQ(*large.find(u"k5"_s), JSON(40005));
    EXPECT_EQ(*large.find(u"k39999"_s), JSON(39999));
}

TEST(JSON, RefusesWhatIsNotOneWellFormedText)
{
    // Among these, 1e999 is well formed but too large for a double, and \x01 puts a raw control
    // character inside a string.
    for (const char* bad : {"", "abc", "{", "[1,]", "{\"a\" 1}", "01", "1.", "+1", "\"\x01\"", "[1] [2]", "nul",
                            "1e999", "\"\\x\"", "{\"a\":1,}"})
        EXPECT_FALSE(JSON::parse(QByteArrayView(bad)).has_value()) << bad;
    // The brackets balance, so it is the depth that is refused; parsing must return without
    // exhausting the stack.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    EXPECT_FALSE(JSON::parse(deep).has_value());
}

} // namespace
