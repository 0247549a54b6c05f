#include "platform/json_reader.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <variant>

using namespace Qt::StringLiterals;

namespace {

// What a row expects: the value read, written compactly by Qt, or the error.
struct JsonRefusal {
    JsonReader::Error::Kind kind;
    const char* message;
};
using JsonReadOutcome = std::variant<const char*, JsonRefusal>;

struct JsonReadCase {
    const char* name;
    QByteArray bytes;
    JsonReadOutcome outcome;
    JsonReader::Options options = {};
};

class JsonReaderRules : public testing::TestWithParam<JsonReadCase> {};

TEST_P(JsonReaderRules, ReadsOnlyStrictJSONOfTheTopAskedFor)
{
    const JsonReadCase& row = GetParam();
    const auto read = JsonReader::read(row.bytes, row.options);
    if (const auto* value = std::get_if<const char*>(&row.outcome)) {
        ASSERT_TRUE(read.has_value()) << read.error().message().toStdString();
        const QJsonDocument document =
            read->isObject() ? QJsonDocument(read->toObject()) : QJsonDocument(read->toArray());
        EXPECT_EQ(document.toJson(QJsonDocument::Compact).toStdString(), *value);
        return;
    }
    const JsonRefusal& refused = std::get<JsonRefusal>(row.outcome);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind, refused.kind);
    EXPECT_EQ(read.error().message().toStdString(), refused.message);
}

using JsonErrorKind = JsonReader::Error::Kind;

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonReaderRules,
    testing::Values(
        JsonReadCase{"EveryKindOfValue", R"( {"a":[0,-12.5e+3,1E2,true,false,null,{}],"b":"\"\\\/\b\f\n\r\t\u00e9"} )",
                     R"({"a":[0,-12500,100,true,false,null,{}],"b":"\"\\/\b\f\n\r\t)"
                     "\xC3\xA9\"}"},
        JsonReadCase{"SurrogatePairEscape", R"({"name":"\ud83d\ude00"})", "{\"name\":\"\xF0\x9F\x98\x80\"}"},
        JsonReadCase{"SixtyFourBitInteger", R"({"id":9007199254740993})", R"({"id":9007199254740993})"},
        JsonReadCase{"ListWhereAListIsAsked", "[1,2]", "[1,2]", {.top = JsonReader::Top::Array}},
        JsonReadCase{"EitherWhereEitherIsAsked", "[]", "[]", {.top = JsonReader::Top::ObjectOrArray}},
        JsonReadCase{"KeysThatOnlyLookAlike", R"({"a":1,"A":2,"a ":3,"\u00e9":4,"e\u0301":5})",
                     "{\"A\":2,\"a\":1,\"a \":3,\"e\xCC\x81\":5,\"\xC3\xA9\":4}"},
        JsonReadCase{"SameKeyInTwoObjects", R"({"a":{"a":1},"b":[{"a":2},{"a":3}]})",
                     R"({"a":{"a":1},"b":[{"a":2},{"a":3}]})"},
        JsonReadCase{"AtTheSizeLimit", "{}", "{}", {.maxBytes = 2}},
        JsonReadCase{"OverTheSizeLimit",
                     "{ }",
                     JsonRefusal{JsonErrorKind::TooLarge, "too large: more than 2 bytes"},
                     {.maxBytes = 2}},
        JsonReadCase{"DuplicateKey", R"({"admin":false,"admin":true})",
                     JsonRefusal{JsonErrorKind::DuplicateKey,
                                 "ambiguous JSON: the key \"admin\" appears twice in one object at byte 15"}},
        JsonReadCase{"DuplicateKeyOneEscaped", R"({"id":1,"\u0069d":2})",
                     JsonRefusal{JsonErrorKind::DuplicateKey,
                                 "ambiguous JSON: the key \"id\" appears twice in one object at byte 8"}},
        JsonReadCase{"DuplicateKeyInALargeObject",
                     "{" +
                         [] {
                             QByteArray members;
                             for (int i = 0; i < 40; ++i)
                                 members += "\"k" + QByteArray::number(i) + "\":0,";
                             return members;
                         }() +
                         "\"k3\":1}",
                     JsonRefusal{JsonErrorKind::DuplicateKey,
                                 "ambiguous JSON: the key \"k3\" appears twice in one object at byte 311"}},
        JsonReadCase{"ListWhereAnObjectIsAsked", "[{}]", JsonRefusal{JsonErrorKind::WrongTop, "not a JSON object"}},
        JsonReadCase{"ObjectWhereAListIsAsked",
                     "{}",
                     JsonRefusal{JsonErrorKind::WrongTop, "not a JSON list"},
                     {.top = JsonReader::Top::Array}},
        JsonReadCase{"ScalarWhereEitherIsAsked",
                     " 7 ",
                     JsonRefusal{JsonErrorKind::WrongTop, "not a JSON object or list"},
                     {.top = JsonReader::Top::ObjectOrArray}},
        JsonReadCase{
            "RawLineFeed", "{\"name\":\"a\nb\"}",
            JsonRefusal{JsonErrorKind::Malformed, "not JSON: a raw control character inside a string at byte 10"}},
        JsonReadCase{"LoneHighSurrogate", R"({"name":"\ud800x"})",
                     JsonRefusal{JsonErrorKind::Malformed, "not JSON: an escape of half a surrogate pair at byte 11"}},
        JsonReadCase{"LoneSurrogatesWhereTheyAreKept",
                     R"({"cut":"a\ud83d","low":"\udc00b"})",
                     R"({"cut":"a\ud83d","low":"\udc00b"})",
                     {.loneSurrogates = JsonReader::LoneSurrogates::Kept}},
        JsonReadCase{"LoneLowSurrogate", R"({"name":"\udc00"})",
                     JsonRefusal{JsonErrorKind::Malformed, "not JSON: an escape of half a surrogate pair at byte 11"}},
        JsonReadCase{
            "ShortUnicodeEscape", R"({"name":"\u12"})",
            JsonRefusal{JsonErrorKind::Malformed, "not JSON: a \\u escape without four hex digits at byte 13"}},
        JsonReadCase{"UnknownEscape", R"({"name":"\x41"})",
                     JsonRefusal{JsonErrorKind::Malformed, "not JSON: an unknown escape at byte 10"}},
        JsonReadCase{"OverlongSlash", "{\"name\":\"\xC0\xAF\"}",
                     JsonRefusal{JsonErrorKind::Malformed, "not JSON: bytes that are not UTF-8 at byte 9"}},
        JsonReadCase{"ByteOrderMark", "\xEF\xBB\xBF{}",
                     JsonRefusal{JsonErrorKind::Malformed, "not JSON: an unexpected character at byte 0"}},
        JsonReadCase{"TrailingComma", R"({"name":"a",})",
                     JsonRefusal{JsonErrorKind::Malformed, "not JSON: an unexpected character at byte 12"}},
        JsonReadCase{"SecondValue", "{} {}",
                     JsonRefusal{JsonErrorKind::Malformed, "not JSON: text after the value at byte 3"}},
        JsonReadCase{"CutShort", R"({"name":"a)",
                     JsonRefusal{JsonErrorKind::Malformed, "not JSON: an unexpected end at byte 10"}},
        JsonReadCase{"Empty", "", JsonRefusal{JsonErrorKind::Malformed, "not JSON: an unexpected end at byte 0"}},
        JsonReadCase{"NestedBeyondTheLimit",
                     QByteArray(600, '[') + QByteArray(600, ']'),
                     JsonRefusal{JsonErrorKind::Malformed, "not JSON: nesting deeper than 512 levels at byte 512"},
                     {.top = JsonReader::Top::Array}},
        JsonReadCase{"UnbuiltMemberReadsAsNull",
                     R"({"event":"e","payload":{"data":{"record":{"big":[1,{"x":"y"}]},"table":"tasks"}}})",
                     R"({"event":"e","payload":{"data":{"record":null,"table":"tasks"}}})",
                     {.unbuilt = {JsonReader::MemberPath{"payload", "data", "record"}}}},
        JsonReadCase{"UnbuiltMembersSideBySide",
                     R"({"a":1,"b":{"c":2},"d":"x"})",
                     R"({"a":1,"b":null,"d":null})",
                     {.unbuilt = {JsonReader::MemberPath{"b"}, JsonReader::MemberPath{"d"}}}},
        JsonReadCase{"UnbuiltKeyWrittenAsAnEscape",
                     R"({"p":{"\u0072ecord":[1]}})",
                     R"({"p":{"record":null}})",
                     {.unbuilt = {JsonReader::MemberPath{"p", "record"}}}},
        JsonReadCase{"UnbuiltNameElsewhereIsBuilt",
                     R"({"data":{"record":1},"record":2,"list":[{"record":3}]})",
                     R"({"data":{"record":null},"list":[{"record":3}],"record":2})",
                     {.unbuilt = {JsonReader::MemberPath{"data", "record"}}}},
        JsonReadCase{"UnbuiltPathLeadsOnlyThroughObjects",
                     R"({"payload":[{"data":{"record":1}}]})",
                     R"({"payload":[{"data":{"record":1}}]})",
                     {.unbuilt = {JsonReader::MemberPath{"payload", "data", "record"}}}},
        JsonReadCase{"UnbuiltMemberIsStillChecked",
                     R"({"record":{"a":1,"a":2}})",
                     JsonRefusal{JsonErrorKind::DuplicateKey,
                                 "ambiguous JSON: the key \"a\" appears twice in one object at byte 17"},
                     {.unbuilt = {JsonReader::MemberPath{"record"}}}},
        JsonReadCase{"UnbuiltMemberThatIsNotJSON",
                     "{\"record\":\"\xC0\xAF\"}",
                     JsonRefusal{JsonErrorKind::Malformed, "not JSON: bytes that are not UTF-8 at byte 11"},
                     {.unbuilt = {JsonReader::MemberPath{"record"}}}},
        JsonReadCase{"NumberBeyondADouble", R"({"n":1e400})",
                     JsonRefusal{JsonErrorKind::Malformed, "not JSON: illegal number at byte 10"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonReaderObject, GivesTheObjectOrSaysWhyNot)
{
    EXPECT_EQ(JsonReader::object(R"({"a":"b"})"), (QJsonObject{{u"a"_s, u"b"_s}}));
    EXPECT_EQ(JsonReader::object("[]").error().message(), u"not a JSON object"_s);
    EXPECT_EQ(JsonReader::object(R"({"a":1})", 6).error().kind, JsonErrorKind::TooLarge);
}

} // namespace
