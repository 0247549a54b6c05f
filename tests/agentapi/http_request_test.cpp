/*
 * Feeds raw bytes to `HTTPRequest::read` and checks which of three readings comes back:
 * incomplete, complete or refused with a response. Nothing is kept between calls, so a caller
 * passes all bytes received so far each time and learns from `consumed` how many belonged to the
 * request. The header is judged first, for size, form, origin, host and token, and the body only
 * after it. The last tests need no reading: they take a hand-made request apart and check how
 * responses are written out.
 */
#include "agentapi/http_request.h"

#include "file_bytes.h"
#include "support/case_name.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A request without a token arrives here as `nullopt`, which differs from "T" and is turned down
// like any other token. Tests that call `read` without this function get no token check.
const HTTPRequest::Authorize acceptsT = [](const std::optional<QString>& token) {
    return token == QStringLiteral("T");
};

// Builds an unfinished header of exactly `size` bytes, without the blank line. The fixed beginning
// takes 35 bytes, so `size` must be at least that; for 16384 the fill is 16349 bytes.
QByteArray headerOfSize(qsizetype size)
{
    QByteArray header = "GET /v1/projects HTTP/1.1\r\nX-Fill: ";
    header += QByteArray(size - header.size(), 'a');
    return header;
}

// The failed expectation doesn't stop the test, so an empty value is returned instead of following
// a null pointer.
HTTPRequest::Complete complete(const HTTPRequest::Reading& reading)
{
    const auto* found = std::get_if<HTTPRequest::Complete>(&reading);
    EXPECT_NE(found, nullptr) << "the request was not read as complete";
    return found ? *found : HTTPRequest::Complete{};
}

// The status and body of a refusal; 0 when the reading is not a refusal.
std::pair<int, QByteArray> refusal(const HTTPRequest::Reading& reading)
{
    const auto* refused = std::get_if<HTTPRequest::Refused>(&reading);
    return refused ? std::pair{refused->response.status, refused->response.body} : std::pair{0, QByteArray()};
}

} // namespace

TEST(HTTPRequestRead, HeaderInPiecesStaysIncompleteUntilTheBlankLine)
{
    const QByteArray whole = "POST /v1/tasks HTTP/1.1\r\nAuthorization: Bearer T\r\nContent-Length: 2\r\n\r\n{}";
    // With this many bytes the blank line is whole and no body byte has come: the first cut at
    // which the reader waits for the body. One byte fewer lacks the last line feed and still
    // counts as header.
    const qsizetype bodyStart = whole.size() - 2;
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        // Each prefix is read from its beginning, as a caller would do after every piece that
        // arrives. Any split of the header or body, even between \r and \n, must only lead to more
        // waiting.
        const auto reading = HTTPRequest::read(whole.left(cut), acceptsT);
        ASSERT_TRUE(std::holds_alternative<HTTPRequest::Incomplete>(reading)) << cut;
        EXPECT_EQ(std::get<HTTPRequest::Incomplete>(reading).awaiting,
                  cut < bodyStart ? HTTPRequest::Incomplete::Awaiting::head : HTTPRequest::Incomplete::Awaiting::body)
            << cut;
    }
    const auto read = complete(HTTPRequest::read(whole, acceptsT));
    EXPECT_EQ(read.request.method, "POST");
    EXPECT_EQ(read.request.path, "/v1/tasks");
    EXPECT_EQ(read.request.body, "{}");
    EXPECT_EQ(read.consumed, whole.size());
}

TEST(HTTPRequestRead, HeaderLimitIsSixteenKibibytes)
{
    // The limit covers what stands before the blank line: 16384 bytes pass although the four bytes
    // that end the header come on top, and one more byte is refused.
    EXPECT_EQ(complete(HTTPRequest::read(headerOfSize(16384) + "\r\n\r\n")).request.path, "/v1/projects");
    EXPECT_EQ(refusal(HTTPRequest::read(headerOfSize(16385) + "\r\n\r\n")),
              std::pair(431, QByteArray(R"({"error":"Header too large."})")));
    // Without the blank line a header at the limit may still be completed. One byte above, it is
    // refused at once, so a caller doesn't go on collecting a header that never ends.
    EXPECT_TRUE(std::holds_alternative<HTTPRequest::Incomplete>(HTTPRequest::read(headerOfSize(16384))));
    EXPECT_EQ(refusal(HTTPRequest::read(headerOfSize(16385))).first, 431);
}

TEST(HTTPRequestRead, BareLineFeedsNeverEndTheHeader)
{
    QByteArray lines = "GET /v1/projects HTTP/1.1\n\n";
    EXPECT_TRUE(std::holds_alternative<HTTPRequest::Incomplete>(HTTPRequest::read(lines)));
    // Filled up to 16385 bytes with line feeds alone: since none of them ends the header, the size
    // limit has to.
    lines += QByteArray(16385 - lines.size(), '\n');
    EXPECT_EQ(refusal(HTTPRequest::read(lines)).first, 431);
}

struct LengthCase {
    std::string name;
    QByteArray value;
    int status; // 0: read
    // Serves as the length of the body sent and as the size expected back. Rows that are refused
    // leave it at 0 and send no body, so their verdict must come from the header alone.
    qsizetype bodyLength = 0;
};

class ContentLength : public testing::TestWithParam<LengthCase> {};

TEST_P(ContentLength, IsAPlainDecimalUpToOneMebibyte)
{
    const LengthCase& row = GetParam();
    const QByteArray request = "POST /v1/tasks HTTP/1.1\r\nContent-Length: " + row.value + "\r\n\r\n" +
                               (row.bodyLength > 0 ? jsonOfLength(row.bodyLength) : QByteArray());
    const auto reading = HTTPRequest::read(request);
    if (row.status == 0) {
        EXPECT_EQ(complete(reading).request.body.size(), row.bodyLength);
    } else {
        EXPECT_EQ(refusal(reading).first, row.status);
        if (row.status == 400) {
            EXPECT_EQ(refusal(reading).second, R"({"error":"Content-Length must be a number of bytes."})");
        }
    }
}

// 1048576 is 1024 × 1024, the largest body read; one more byte gives 413. A number that doesn't
// fit in 64 bits gives 400 like text does, not 413. An empty value isn't taken as 0, while a
// leading plus is allowed: "+5" reads a body of five bytes.
INSTANTIATE_TEST_SUITE_P(Values, ContentLength,
                         testing::Values(LengthCase{"OneMebibyte", "1048576", 0, 1048576},
                                         LengthCase{"AboveOneMebibyte", "1048577", 413},
                                         LengthCase{"Letters", "abc", 400}, LengthCase{"Negative", "-1", 400},
                                         LengthCase{"Fraction", "1.5", 400}, LengthCase{"PlusSign", "+5", 0, 5},
                                         LengthCase{"Empty", "", 400},
                                         LengthCase{"BeyondSixtyFourBits", "99999999999999999999", 400}),
                         CaseName());

TEST(HTTPRequestRead, MalformedHeadersAreRefusedOrSkipped)
{
    // A request line needs more than a method; the one below it fails because the byte FF can't
    // occur in UTF-8.
    EXPECT_EQ(refusal(HTTPRequest::read("GET\r\n\r\n")),
              std::pair(400, QByteArray(R"({"error":"Malformed request."})")));
    EXPECT_EQ(refusal(HTTPRequest::read("GET /\xff HTTP/1.1\r\n\r\n")).first, 400);
    // Several spaces between the parts of the request line count as one, and a line without a
    // colon is skipped. Header names are trimmed and put in lower case, so "X-A" and " x-a " are
    // one header, and the later value, trimmed of its tab and space, replaces "one".
    const auto read =
        complete(HTTPRequest::read("GET  /v1/week   HTTP/1.1\r\nno colon here\r\nX-A: one\r\n x-a :\t two \r\n\r\n"));
    EXPECT_EQ(read.request.path, "/v1/week");
    EXPECT_EQ(read.request.headers.value("x-a"), "two");
    EXPECT_EQ(read.request.headers.size(), 1);
}

struct GateCase {
    std::string name;
    QByteArray headers;
    int status; // 0: accepted
    // Left empty, only the status is compared; one row for each kind of refusal spells out its
    // message.
    QByteArray body = {};
};

class RequestGate : public testing::TestWithParam<GateCase> {};

TEST_P(RequestGate, RefusesForeignCallersBeforeTheBody)
{
    const GateCase& row = GetParam();
    // The declared body never arrives: the verdict must not wait for it.
    const QByteArray request = "POST /v1/tasks HTTP/1.1\r\n" + row.headers + "Content-Length: 10\r\n\r\n";
    const auto reading = HTTPRequest::read(request, acceptsT);
    if (row.status == 0) {
        // Passing the gate shows as incomplete, not complete, because the ten declared bytes are
        // still to come.
        EXPECT_TRUE(std::holds_alternative<HTTPRequest::Incomplete>(reading));
        return;
    }
    EXPECT_EQ(refusal(reading).first, row.status);
    if (!row.body.isEmpty()) {
        EXPECT_EQ(refusal(reading).second, row.body);
    }
}

// An Origin header is refused by being there, even empty, and before the token is looked at:
// without a token it gives 403, not 401. Host may be missing; if given, its port and case don't
// matter, but the whole name must match, so a name that only begins with "localhost" fails.
// Exactly one space is taken after the scheme, hence "Bearer  T" carries the token " T".
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestGate,
    testing::Values(
        GateCase{"RightToken", "Authorization: Bearer T\r\n", 0},
        GateCase{"LowerCaseScheme", "Authorization: bearer T\r\n", 0},
        GateCase{"TwoSpacesKeepTheSecondInTheToken", "Authorization: Bearer  T\r\n", 401},
        GateCase{"WrongToken", "Authorization: Bearer U\r\n", 401, R"({"error":"Missing or wrong token."})"},
        GateCase{"NoToken", "", 401}, GateCase{"OtherScheme", "Authorization: Basic T\r\n", 401},
        GateCase{"EmptyOrigin", "Authorization: Bearer T\r\nOrigin:\r\n", 403,
                 R"({"error":"Requests from web pages are refused."})"},
        GateCase{"WebOrigin", "Authorization: Bearer T\r\nOrigin: https://example.com\r\n", 403},
        GateCase{"OriginWithoutToken", "Origin: null\r\n", 403},
        GateCase{"LoopbackHostWithPort", "Authorization: Bearer T\r\nHost: 127.0.0.1:4711\r\n", 0},
        GateCase{"LocalhostInCapitals", "Authorization: Bearer T\r\nHost: LOCALHOST:8080\r\n", 0},
        GateCase{"IPv6LoopbackWithPort", "Authorization: Bearer T\r\nHost: [::1]:9000\r\n", 0},
        GateCase{"IPv6LoopbackUnclosed", "Authorization: Bearer T\r\nHost: [::1\r\n", 0},
        GateCase{"AnyAddress", "Authorization: Bearer T\r\nHost: 0.0.0.0\r\n", 403,
                 R"({"error":"Requests must be addressed to 127.0.0.1."})"},
        GateCase{"RebindingName", "Authorization: Bearer T\r\nHost: attacker.example:4711\r\n", 403},
        GateCase{"LoopbackNameAsPrefix", "Authorization: Bearer T\r\nHost: localhost.attacker.example\r\n", 403}),
    CaseName());

TEST(HTTPRequestRead, BytesAfterTheBodyAreNotPartOfTheRequest)
{
    const QByteArray first = "POST /v1/undo HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}";
    const auto read = complete(HTTPRequest::read(first + "GET /v1/projects HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(read.request.body, "{}");
    // `consumed` stops at the end of the first request, so the bytes of the second are neither
    // body nor a reason to refuse.
    EXPECT_EQ(read.consumed, first.size());
}

struct BodyCase {
    std::string name;
    QByteArray body;
    bool accepted;
};

class RequestBodyText : public testing::TestWithParam<BodyCase> {};

TEST_P(RequestBodyText, OnlyStrictJSONInUTF8IsRead)
{
    const BodyCase& row = GetParam();
    // The length is taken from the body itself, so a refusal can only come from its text and not
    // from a mismatch with the header.
    const auto reading = HTTPRequest::read(
        "POST /v1/projects HTTP/1.1\r\nContent-Length: " + QByteArray::number(row.body.size()) + "\r\n\r\n" + row.body);
    if (row.accepted)
        EXPECT_EQ(complete(reading).request.body, row.body);
    else
        EXPECT_EQ(refusal(reading), std::pair(400, QByteArray(R"({"error":"The body must be JSON in UTF-8."})")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestBodyText,
    testing::Values(BodyCase{"EveryKindOfValue",
                             R"( {"a":[0,-12.5e+3,1E2,true,false,null,{}],"b":"\"\\\/\b\f\n\r\t\u00e9"} )", true},
                    BodyCase{"SurrogatePairEscape", R"({"name":"\ud83d\ude00"})", true},
                    BodyCase{"EscapedNul", R"({"name":"a\u0000b"})", true},
                    BodyCase{"FourByteCharacter", "{\"name\":\"\xF0\x9F\x98\x80\"}", true},
                    BodyCase{"NestedAHundredDeep", QByteArray(100, '[') + QByteArray(100, ']'), true},
                    BodyCase{"RawNul", QByteArray("{\"name\":\"a\0b\"}", 14), false},
                    BodyCase{"RawLineFeed", "{\"name\":\"a\nb\"}", false},
                    BodyCase{"LoneHighSurrogateBeforeALetter", R"({"name":"\ud800x"})", false},
                    BodyCase{"LoneLowSurrogate", R"({"name":"\udc00"})", false},
                    BodyCase{"TwoHighSurrogates", R"({"name":"\ud800\ud800"})", false},
                    BodyCase{"HighSurrogateAtTheEnd", R"({"name":"\ud800"})", false},
                    BodyCase{"UnknownEscape", R"({"name":"\x41"})", false},
                    BodyCase{"ShortUnicodeEscape", R"({"name":"\u12"})", false},
                    BodyCase{"InvalidByte", "{\"name\":\"\xFF\"}", false},
                    BodyCase{"OverlongSlash", "{\"name\":\"\xC0\xAF\"}", false},
                    BodyCase{"EncodedSurrogate", "{\"name\":\"\xED\xA0\x80\"}", false},
                    BodyCase{"CutSequence", "{\"name\":\"\xE2\x82\"}", false},
                    BodyCase{"AboveTheLastCharacter", "{\"name\":\"\xF4\x90\x80\x80\"}", false},
                    BodyCase{"ByteOrderMark", "\xEF\xBB\xBF{}", false},
                    BodyCase{"TrailingComma", R"({"name":"a",})", false}, BodyCase{"SecondValue", "{} {}", false},
                    BodyCase{"UnclosedString", R"({"name":"a)", false}, BodyCase{"SingleQuotes", "{'name':'a'}", false},
                    BodyCase{"LeadingZero", R"({"n":01})", false}, BodyCase{"BareFraction", R"({"n":.5})", false},
                    BodyCase{"EmptyExponent", R"({"n":1e})", false}, BodyCase{"NotJSON", "name=a", false},
                    BodyCase{"RepeatedKey", R"({"name":"a","name":"b"})", false},
                    BodyCase{"NestedBeyondTheLimit", QByteArray(600, '[') + QByteArray(600, ']'), false}),
    CaseName());

TEST(HTTPRequestParts, SegmentsAndQuery)
{
    HTTPRequest request;
    // The path still holds the query; `segments` stops at the question mark. Of two equal names
    // the last wins, so `name` is "y", and a name without "=" has an empty value. A plus stays a
    // plus. Escapes are decoded after the split at "&", so "%26" becomes part of a value and
    // doesn't begin a new pair.
    request.path = "/v1/tasks?task=a%20b&name=x&flag&name=y&plus=a+b&amp=%26";
    EXPECT_EQ(request.segments(), (QStringList{"v1", "tasks"}));
    const auto query = request.query();
    EXPECT_EQ(query.value("task"), "a b");
    EXPECT_EQ(query.value("name"), "y");
    EXPECT_TRUE(query.contains("flag"));
    EXPECT_EQ(query.value("flag"), "");
    EXPECT_EQ(query.value("plus"), "a+b");
    EXPECT_EQ(query.value("amp"), "&");

    // A broken escape makes the whole query unreadable rather than half read.
    request.path = "/v1/time?from=%zz&to=x";
    EXPECT_TRUE(request.query().isEmpty());

    // Empty pieces are dropped, so a doubled or trailing slash and a missing first one make no
    // difference to the routes.
    request.path = "v1//projects/";
    EXPECT_EQ(request.segments(), (QStringList{"v1", "projects"}));
    EXPECT_TRUE(request.query().isEmpty());
    request.path = "";
    EXPECT_TRUE(request.segments().isEmpty());
}

TEST(HTTPRequestParts, BearerTokenKeepsCaseAndSpaces)
{
    HTTPRequest request;
    // The scheme matches in any case, but what follows its one space is kept byte for byte, with
    // the trailing space. The key is in lower case because that is how `read` stores header names.
    request.headers.insert("authorization", "BEARER AbC ");
    EXPECT_EQ(request.bearerToken(), "AbC ");
    request.headers.insert("authorization", "Token AbC");
    EXPECT_EQ(request.bearerToken(), std::nullopt);
}

TEST(HTTPResponseWire, StatusLineHeadersAndBody)
{
    // Content-Length counts the body's bytes: 10 for {"error":", 15 for the message and 2 for the
    // end, 27 in all. "Connection: close" tells the client that one connection carries one answer.
    EXPECT_EQ(HTTPResponse::error("Body too large.", 413).wireData(),
              "HTTP/1.1 413 Content Too Large\r\nContent-Type: application/json\r\nContent-Length: 27\r\n"
              "Connection: close\r\n\r\n{\"error\":\"Body too large.\"}");
    for (const auto& [status, line] : {std::pair{409, "HTTP/1.1 409 Conflict\r\n"},
                                       std::pair{431, "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
                                       std::pair{500, "HTTP/1.1 500 Internal Server Error\r\n"},
                                       std::pair{503, "HTTP/1.1 503 Service Unavailable\r\n"}})
        EXPECT_TRUE((HTTPResponse{status, "{}"}).wireData().startsWith(line)) << status;
}

TEST(HTTPResponseJson, SortedCompactEscapedSlashesAndNoNulls)
{
    // The null member must vanish together with its key, and the others come out sorted by name,
    // although "zeta" is given first.
    const QJsonObject value{{"zeta", 1}, {"alpha", "a/b"}, {"gone", QJsonValue::Null}, {"list", QJsonArray{true}}};
    const HTTPResponse response = HTTPResponse::json(value, 201);
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, R"({"alpha":"a\/b","list":[true],"zeta":1})");
    // NaN has no JSON text: the body falls back, the status stays.
    EXPECT_EQ(HTTPResponse::json(QJsonObject{{"x", qQNaN()}}, 409).body, "{}");
    EXPECT_EQ(HTTPResponse::json(QJsonObject{{"x", qQNaN()}}, 409).status, 409);
}
