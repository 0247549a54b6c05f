#include "platform/json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using JsonWriter::Layout;
using JsonWriter::NullMembers;
using JsonWriter::Options;
using JsonWriter::Slashes;

struct WriteCase {
    const char* name;
    QJsonValue value;
    const char* bytes;
    Options options = {};
};

class JsonWriterTest : public testing::TestWithParam<WriteCase> {};

TEST_P(JsonWriterTest, WritesExactBytes)
{
    const auto written = JsonWriter::write(GetParam().value, GetParam().options);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, QByteArray(GetParam().bytes));
}

auto caseName = [](const auto& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(
    Scalars, JsonWriterTest,
    testing::Values(WriteCase{"null", QJsonValue(), "null"}, WriteCase{"true", true, "true"},
                    WriteCase{"false", false, "false"}, WriteCase{"zero", 0, "0"}, WriteCase{"negative", -17, "-17"},
                    WriteCase{"int64KeptExactly", qint64(9007199254740993LL), "9007199254740993"},
                    WriteCase{"int64Max", std::numeric_limits<qint64>::max(), "9223372036854775807"},
                    WriteCase{"integralDouble", 3.0, "3"},
                    WriteCase{"largeIntegralDouble", 1e18, "1000000000000000000"},
                    WriteCase{"doubleBeyondInt64", 9223372036854775808.0, "9223372036854775808"},
                    WriteCase{"hugeDouble", 1e300, "1e+300"}, WriteCase{"shortestFraction", 0.1, "0.1"},
                    WriteCase{"shortestRoundTrip", 0.1 + 0.2, "0.30000000000000004"},
                    WriteCase{"smallFraction", 1.5e-7, "1.5e-07"}, WriteCase{"negativeFraction", -2.5, "-2.5"}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    Strings, JsonWriterTest,
    testing::Values(
        WriteCase{"plain", QStringLiteral("hello"), "\"hello\""},
        WriteCase{"quoteAndBackslash", QStringLiteral("a\"b\\c"), R"("a\"b\\c")"},
        WriteCase{"namedControls", QStringLiteral("\b\f\n\r\t"), R"("\b\f\n\r\t")"},
        WriteCase{"otherControlsLowerHex", QString(QChar(0x00)) + QChar(0x1f) + QChar(0x0b), R"("\u0000\u001f\u000b")"},
        WriteCase{"deleteIsNotEscaped", QString(QChar(0x7f)), "\"\x7f\""},
        WriteCase{"slashEscaped", QStringLiteral("a/b"), R"("a\/b")"},
        WriteCase{"slashPlain", QStringLiteral("a/b"), R"("a/b")", {.slashes = Slashes::Plain}},
        WriteCase{"nonAsciiAsUtf8", QStringLiteral("café – ✓"), "\"caf\xc3\xa9 \xe2\x80\x93 \xe2\x9c\x93\""},
        WriteCase{"surrogatePair", QString::fromUtf8("\xf0\x9f\x99\x82"), "\"\xf0\x9f\x99\x82\""}),
    caseName);

const QJsonObject nested{
    {QStringLiteral("b"), QJsonArray{1, QJsonValue(), QStringLiteral("x/y")}},
    {QStringLiteral("a"), QJsonObject{{QStringLiteral("z"), true}, {QStringLiteral("gone"), QJsonValue()}}},
    {QStringLiteral("empty"), QJsonObject{}},
    {QStringLiteral("none"), QJsonArray{}}};

INSTANTIATE_TEST_SUITE_P(
    Containers, JsonWriterTest,
    testing::Values(WriteCase{"keysSortedByCodeUnit",
                              QJsonObject{{QStringLiteral("b"), 1},
                                          {QStringLiteral("B"), 2},
                                          {QStringLiteral("é"), 3},
                                          {QStringLiteral("a"), 4},
                                          {QStringLiteral("aa"), 5},
                                          {QStringLiteral("_"), 6},
                                          {QString::fromUtf8("\xef\xbc\x81"), 7},
                                          {QString::fromUtf8("\xf0\x9f\x98\x80"), 8}},
                              // U+1F600 is written as two code units from D83D, so it sorts before U+FF01
                              "{\"B\":2,\"_\":6,\"a\":4,\"aa\":5,\"b\":1,\"\xc3\xa9\":3,"
                              "\"\xf0\x9f\x98\x80\":8,\"\xef\xbc\x81\":7}"},
                    WriteCase{"nullMembersOmitted",
                              QJsonObject{{QStringLiteral("a"), QJsonValue()}, {QStringLiteral("b"), 1}}, R"({"b":1})"},
                    WriteCase{"onlyNullMembers", QJsonObject{{QStringLiteral("a"), QJsonValue()}}, "{}"},
                    WriteCase{"nullMembersKept",
                              QJsonObject{{QStringLiteral("a"), QJsonValue()}, {QStringLiteral("b"), 1}},
                              R"({"a":null,"b":1})",
                              {.nullMembers = NullMembers::Keep}},
                    WriteCase{"keysEscapedLikeStrings", QJsonObject{{QStringLiteral("a/\"b"), 1}}, R"({"a\/\"b":1})"},
                    WriteCase{"compactNested", nested, R"({"a":{"z":true},"b":[1,null,"x\/y"],"empty":{},"none":[]})"},
                    WriteCase{"prettyNested",
                              nested,
                              "{\n"
                              "  \"a\" : {\n"
                              "    \"z\" : true\n"
                              "  },\n"
                              "  \"b\" : [\n"
                              "    1,\n"
                              "    null,\n"
                              "    \"x/y\"\n"
                              "  ],\n"
                              "  \"empty\" : {},\n"
                              "  \"none\" : []\n"
                              "}",
                              {.layout = Layout::Pretty, .slashes = Slashes::Plain}},
                    WriteCase{"prettyScalar", 5, "5", {.layout = Layout::Pretty}}),
    caseName);

// Long texts are escaped a block at a time: escapes of every length stand
// across the blocks' ends, the text follows what `out` already holds, and the
// bytes are those one character after another would give.
TEST(JsonWriterStringTest, LongTextsAreEscapedWholeAfterWhatCameBefore)
{
    const auto oneByOne = [](QByteArrayView utf8) {
        QByteArray out = "\"";
        for (const char byte : utf8) {
            const auto c = static_cast<unsigned char>(byte);
            if (c == '"' || c == '\\')
                out += QByteArray("\\") + byte;
            else if (c == '\n')
                out += "\\n";
            else if (c < 0x20)
                out += QByteArray("\\u00") + QByteArray::number(c, 16).rightJustified(2, '0');
            else
                out += byte;
        }
        return out + '"';
    };
    const char* const pieces[] = {"a", "\"", "\x01", "\n", "\\", "\xc3\xa9"};
    QByteArray mixed;
    for (int i = 0; i < 30'000; ++i)
        mixed += pieces[(i * 7919) % 6];
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"quotesOnly", QByteArray(10'000, '"')},
        {"controlsOnly", QByteArray(9'000, '\x02')},
        {"controlAtABlockEnd", QByteArray(4'095, 'a') + '\x1f' + QByteArray(10, 'b')},
        {"quoteAtABlockEnd", QByteArray(4'095, 'a') + '"'},
        {"plainAcrossBlocks", QByteArray(20'000, 'x')},
        {"mixed", mixed},
    };
    for (const auto& [name, text] : cases) {
        QByteArray out = "[1,";
        JsonWriter::appendUtf8String(out, text, Slashes::Plain);
        EXPECT_EQ(out, "[1," + oneByOne(text)) << name;
        QByteArray fromText = "[1,";
        JsonWriter::appendString(fromText, QString::fromUtf8(text), Slashes::Plain);
        EXPECT_EQ(fromText, out) << name;
    }
}

TEST(JsonWriterFailureTest, NumbersWithoutJsonTextFailTheWholeWrite)
{
    for (const double bad :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        const auto written =
            JsonWriter::write(QJsonObject{{QStringLiteral("ok"), 1}, {QStringLiteral("list"), QJsonArray{1, bad}}});
        ASSERT_FALSE(written.has_value()) << bad;
        EXPECT_FALSE(written.error().message().isEmpty());
    }
}

TEST(JsonWriterRoundTripTest, WhatItWritesReadsBackToTheSameValue)
{
    const QJsonObject value{{QStringLiteral("text"), QStringLiteral("line\nnext \"q\" / \\ \x01")},
                            {QStringLiteral("numbers"), QJsonArray{0.1, -1e-300, 123456789.123, qint64(-42)}},
                            {QStringLiteral("nested"), nested}};
    for (const Layout layout : {Layout::Compact, Layout::Pretty}) {
        const auto written = JsonWriter::write(value, {.layout = layout, .nullMembers = NullMembers::Keep});
        ASSERT_TRUE(written.has_value());
        QJsonParseError error;
        const QJsonDocument read = QJsonDocument::fromJson(*written, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << written->toStdString();
        EXPECT_EQ(read.object(), value);
    }
}

} // namespace
