/*
 * Feeds single lines of Claude's JSON output to ClaudeStream::handle and compares the returned
 * events, and where it matters the reader's own state, with exact values. A permission request is
 * stored in asking under its request id, respond takes it out again and builds the reply line, and
 * a result line ends the turn and clears both asking and isStopping. So a request has to be
 * handled before it can be answered, and answered before the turn ends. Describing inputs, cutting
 * results and building user messages or interrupts need no reader and are called on the class
 * itself.
 */
#include "agents/claude_stream.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Kind = AgentEvent::Kind;

// Follows the ask event when a permission request is read. Events are compared whole, so the
// fields left out here must hold their defaults in the reader's event too.
AgentEvent waitingEvent()
{
    return AgentEvent{.kind = Kind::status, .status = AgentSessionStatus::waiting};
}

// Closes the list of events for a result line, after the note if there is one.
AgentEvent idleEvent()
{
    return AgentEvent{.kind = Kind::status, .status = AgentSessionStatus::idle};
}

AgentEvent noteOf(const QString& text)
{
    return AgentEvent{.kind = Kind::note, .text = text};
}

// A permission request for Bash as the agent sends it over standard output.
QByteArray canUseTool(const QByteArray& request, const QByteArray& input)
{
    // Both arguments are spliced in without escaping, so the id must be plain text and the input
    // must itself be valid JSON. The tool use id is the same in every request built here, so two
    // requests differ by request id and input alone.
    return R"({"type":"control_request","request_id":")" + request +
           R"(","request":{"subtype":"can_use_tool","tool_name":"Bash","tool_use_id":"toolu_1","input":)" + input +
           "}}";
}

ClaudeStream stream()
{
    return ClaudeStream{.root = u"/Users/a/proj"_s};
}

TEST(ClaudeStreamTest, LinesItCannotReadYieldNothingAndChangeNothing)
{
    // Type names are matched by exact case, and a wrong JSON type in type, session_id, request or
    // request_id makes the line unreadable. One bad block spoils its whole line: in the content
    // with "x" and 3, the number drops the good text block before it as well.
    const QList<QByteArray> lines = {
        "",
        "not json",
        "[1,2]",
        "{}",
        R"({"a":1})",
        R"({"type":5})",
        R"({"type":"Assistant","message":{"content":[{"type":"text","text":"case matters"}]}})",
        R"({"type":"stream_event","event":{}})",
        R"({"type":"assistant","message":{"content":"a plain string"}})",
        R"({"type":"assistant","message":{"content":[{"type":"text","text":"x"},3]}})",
        R"({"type":"assistant"})",
        R"({"type":"system","subtype":"status","session_id":"not-init"})",
        R"({"type":"system","subtype":"init","session_id":7})",
        R"({"type":"control_request","request":{"subtype":"can_use_tool","input":{}}})",
        R"({"type":"control_request","request_id":"r1","request":{"subtype":"interrupt"}})",
        R"({"type":"control_request","request_id":"r1","request":"can_use_tool"})",
        R"({"type":"control_request","request_id":5,"request":{"subtype":"can_use_tool"}})",
        R"({"type":"user","message":{"content":[{"type":"text","text":"typed"}]}})",
    };
    for (const QByteArray& line : lines) {
        // A new reader for each line keeps the effect of one line from hiding in the next. The id
        // is filled in first so that a line which wrongly cleared it, such as the init with the
        // number 7, would show in the comparison.
        ClaudeStream reader = stream();
        reader.claudeID = u"before"_s;
        const ClaudeStream before = reader;
        EXPECT_TRUE(reader.handle(line).isEmpty()) << line.constData();
        EXPECT_EQ(reader, before) << line.constData();
    }
}

TEST(ClaudeStreamTest, InitLineNamesTheConversation)
{
    ClaudeStream reader = stream();
    EXPECT_TRUE(reader.handle(R"({"type":"system","subtype":"init","session_id":"c-1","tools":[]})").isEmpty());
    EXPECT_EQ(reader.claudeID, u"c-1"_s);
    // A later init replaces the id, so claudeID follows the newest one and a copy taken earlier
    // can go stale.
    reader.handle(R"({"type":"system","subtype":"init","session_id":"c-2"})");
    EXPECT_EQ(reader.claudeID, u"c-2"_s);
}

TEST(ClaudeStreamTest, AssistantAndToolResultBlocksBecomeEventsInOrder)
{
    ClaudeStream reader = stream();
    // Text made up of whitespace gives no event, yet text that is kept is not trimmed: the leading
    // spaces and the newline of "  hi\n" survive. Thinking blocks are skipped, tool names are
    // lowered, and an input that is not an object is shown as an empty one, "{}".
    const QList<AgentEvent> said = reader.handle(
        R"({"type":"assistant","message":{"content":[)"
        R"({"type":"text","text":"  hi\n"},{"type":"text","text":" \n \n"},{"type":"thinking","thinking":"hm"},)"
        R"({"type":"tool_use","id":"toolu_1","name":"Bash","input":{"command":"ls -la"}},)"
        R"({"type":"tool_use","id":"toolu_2","name":"Read","input":"not an object"}]}})");
    const QList<AgentEvent> expected = {
        {.kind = Kind::claude, .text = u"  hi\n"_s},
        {.kind = Kind::tool, .text = u"ls -la"_s, .id = u"toolu_1"_s, .name = u"bash"_s},
        {.kind = Kind::tool, .text = u"{}"_s, .id = u"toolu_2"_s, .name = u"read"_s},
    };
    EXPECT_EQ(said, expected);

    // Text blocks of one result are joined by a newline and the image between them leaves no gap,
    // so "a" and "b" become "a\nb". A result with unusable content, like 42, still yields its
    // event with empty text, and an is_error that is not a boolean counts as false.
    const QList<AgentEvent> results = reader.handle(
        R"({"type":"user","message":{"content":[)"
        R"({"type":"tool_result","tool_use_id":"toolu_1","content":[{"type":"text","text":"a"},{"type":"image","source":{}},{"type":"text","text":"b"}]},)"
        R"({"type":"tool_result","tool_use_id":"toolu_2","is_error":true,"content":"no such file"},)"
        R"({"type":"tool_result","tool_use_id":"toolu_3","is_error":"yes","content":42}]}})");
    const QList<AgentEvent> expectedResults = {
        {.kind = Kind::result, .text = u"a\nb"_s, .id = u"toolu_1"_s, .failed = false},
        {.kind = Kind::result, .text = u"no such file"_s, .id = u"toolu_2"_s, .failed = true},
        {.kind = Kind::result, .text = u""_s, .id = u"toolu_3"_s, .failed = false},
    };
    EXPECT_EQ(results, expectedResults);
}

// The agent's command line shortens a long output as a JavaScript string, which
// can cut between the halves of a pair; its line carries the lone half escaped
// and still reads.
TEST(ClaudeStreamTest, AToolResultCutInsideASurrogatePairStillComesThrough)
{
    ClaudeStream reader = stream();
    const QList<AgentEvent> results = reader.handle(
        R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"toolu_1","content":"ok \ud83d"}]}})");
    // The expected text is "ok " plus one UTF-16 unit, four units in all. The half is appended as
    // a QChar because a lone surrogate has no valid UTF-8 form, so a detour through UTF-8 would
    // lose it.
    const QList<AgentEvent> expected = {
        {.kind = Kind::result, .text = u"ok "_s + QChar(0xD83D), .id = u"toolu_1"_s, .failed = false},
    };
    EXPECT_EQ(results, expected);
}

TEST(ClaudeStreamTest, ToolInputsAreDescribedByTheirMainArgument)
{
    struct Case {
        const char* name;
        QByteArray input;
        QString shown;
    };
    // These two probe the limit of 500 characters. The emoji is a thumb plus a skin tone, two code
    // points in four UTF-16 units, so emoji500 is 503 units long but 500 characters as a reader
    // sees them. Counting units would cut the emoji apart.
    const QString long600(600, u'x');
    const QString emoji500 = QString(499, u'e') + u"👍🏽"_s;
    // The root matches as a whole folder: "/Users/a/proj2/x.c" begins with the same letters and
    // stays as it is. An empty value passes the choice on to the next known key, pattern is taken
    // ahead of prompt, and questions beat a command. With no known key the whole input is shown as
    // compact JSON, its keys sorted as QJsonObject keeps them.
    const QList<Case> cases = {
        {"below the root", R"({"file_path":"/Users/a/proj/src/main.c"})", u"src/main.c"_s},
        {"beside the root", R"({"file_path":"/Users/a/proj2/x.c"})", u"/Users/a/proj2/x.c"_s},
        {"empty first key", R"({"command":"","path":"docs"})", u"docs"_s},
        {"key order", R"({"prompt":"p","pattern":"*.h"})", u"*.h"_s},
        {"no known key", R"({"b":"x/y","a":1})", uR"({"a":1,"b":"x/y"})"_s},
        {"long command", "{\"command\":\"" + long600.toUtf8() + "\"}", long600.first(500)},
        {"emoji is one character", "{\"command\":\"" + emoji500.toUtf8() + "more\"}", emoji500},
        {"questions", R"({"questions":[{"question":"Which?"},{"question":"Why?"}],"command":"ls"})", u"Which?\nWhy?"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClaudeStream::describe(QJsonDocument::fromJson(c.input).object(), u"/Users/a/proj"_s), c.shown)
            << c.name;
}

TEST(ClaudeStreamTest, ToolResultsAreCutAtEightThousandCharacters)
{
    // Exactly 8000 characters pass unchanged. One more brings the cut, and the newline and
    // ellipsis come on top of the limit, so the longest cut text has 8002 characters.
    const QString whole(8000, u'r');
    EXPECT_EQ(ClaudeStream::resultText(whole), whole);
    EXPECT_EQ(ClaudeStream::resultText(whole + u's'), whole + u"\n…"_s);
    EXPECT_EQ(ClaudeStream::resultText(QJsonValue(3)), QString());
}

TEST(ClaudeStreamTest, PermissionRequestIsAskedAndAnsweredByItsId)
{
    ClaudeStream reader = stream();
    // The command is shown rather than the url, and the ask event comes before the change to
    // waiting.
    const QList<AgentEvent> asked = reader.handle(canUseTool("req-1", R"({"command":"rm -rf build","url":"a/b"})"));
    const QList<AgentEvent> expected = {
        {.kind = Kind::ask, .text = u"rm -rf build"_s, .id = u"toolu_1"_s, .name = u"bash"_s, .request = u"req-1"_s},
        waitingEvent()};
    EXPECT_EQ(asked, expected);
    // A second request does not push out the first; both stay open until answered.
    reader.handle(canUseTool("req-2", R"({"command":"make"})"));
    ASSERT_EQ(reader.asking.keys(), (QStringList{u"req-1"_s, u"req-2"_s}));

    // Answers may come in another order than the requests. Allowing sends the stored input back as
    // updatedInput, so the input must be kept from the request until now. The bytes are compared
    // exactly: sorted keys, and no newline at the end.
    EXPECT_EQ(
        reader.respond(u"req-2"_s, Approval::allow, std::nullopt),
        QByteArray(
            R"({"response":{"request_id":"req-2","response":{"behavior":"allow","updatedInput":{"command":"make"}},"subtype":"success"},"type":"control_response"})"));
    // Answering removes the request, which is what keeps a double click from sending two replies
    // for one id.
    EXPECT_EQ(reader.respond(u"req-2"_s, Approval::allow, std::nullopt), std::nullopt) << "a second answer";
    EXPECT_EQ(reader.respond(u"unknown"_s, Approval::deny, std::nullopt), std::nullopt);
    EXPECT_EQ(
        reader.respond(u"req-1"_s, Approval::deny, std::nullopt),
        QByteArray(
            R"({"response":{"request_id":"req-1","response":{"behavior":"deny","message":"Denied."},"subtype":"success"},"type":"control_response"})"));
    EXPECT_TRUE(reader.asking.isEmpty());
}

TEST(ClaudeStreamTest, QuestionsAreAnsweredWithTheStoredInputAndTheAnswers)
{
    ClaudeStream reader = stream();
    // Of three entries two are usable, as the middle one has no question text. In the first, the
    // option without a label is dropped while the one without a description stays. In the last,
    // multiSelect and options have the wrong type and fall back to false and an empty list.
    const QByteArray input =
        R"({"questions":[{"question":"Which database?","header":"DB","multiSelect":false,"options":[)"
        R"({"label":"SQLite","description":"a file"},{"description":"no label"},{"label":"Postgres"}]},)"
        R"({"header":"no question"},{"question":"Anything else?","multiSelect":"no","options":"none"}]})";
    const QList<AgentEvent> asked = reader.handle(canUseTool("q-1", input));
    ASSERT_EQ(asked.size(), 2);
    const QList<AgentQuestion> questions = {
        {.question = u"Which database?"_s,
         .header = u"DB"_s,
         .options = {{u"SQLite"_s, u"a file"_s}, {u"Postgres"_s, std::nullopt}},
         .multiSelect = false},
        {.question = u"Anything else?"_s},
    };
    EXPECT_EQ(asked[0].questions, questions);
    EXPECT_EQ(asked[0].text, u"Which database?\nAnything else?"_s);

    // Answers are keyed by the full question text, not by position or header.
    const QMap<QString, QString> answers = {{u"Which database?"_s, u"SQLite"_s}, {u"Anything else?"_s, u"a/b \"c\""_s}};
    const std::optional<QByteArray> line = reader.respond(u"q-1"_s, Approval::allow, answers);
    ASSERT_TRUE(line);
    const QJsonObject updated = QJsonDocument::fromJson(*line)
                                    .object()["response"_L1]
                                    .toObject()["response"_L1]
                                    .toObject()["updatedInput"_L1]
                                    .toObject();
    // The reply must hold the input as it arrived, including the entry and the option that were
    // not shown as questions. It can't be rebuilt from the parsed questions, which have lost them.
    QJsonObject expectedInput = QJsonDocument::fromJson(input).object();
    expectedInput.insert("answers"_L1,
                         QJsonObject{{u"Which database?"_s, u"SQLite"_s}, {u"Anything else?"_s, u"a/b \"c\""_s}});
    EXPECT_EQ(updated, expectedInput);
    // Parsing the line above would hide how a slash was written, so this looks at the raw bytes.
    EXPECT_TRUE(line->contains(R"("a/b \"c\"")")) << "slashes stay plain";

    reader.handle(canUseTool("q-2", input));
    // Denying a request with questions, given an empty map, says "Not answered.", where the plain
    // permission request denied with no map says "Denied."
    EXPECT_EQ(
        reader.respond(u"q-2"_s, Approval::deny, QMap<QString, QString>()),
        QByteArray(
            R"({"response":{"request_id":"q-2","response":{"behavior":"deny","message":"Not answered."},"subtype":"success"},"type":"control_response"})"));
}

TEST(ClaudeStreamTest, RequestWithoutUsableQuestionsIsAPermissionRequest)
{
    ClaudeStream reader = stream();
    // One entry lacks its question and the other has a number there, so none is left. The
    // questions field then stays unset instead of holding an empty list, and the text falls back
    // to the command.
    const QList<AgentEvent> asked =
        reader.handle(canUseTool("r", R"({"questions":[{"header":"h"},{"question":3}],"command":"ls"})"));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked[0].questions, std::nullopt);
    EXPECT_EQ(asked[0].text, u"ls"_s);
}

TEST(ClaudeStreamTest, ResultEndsTheTurnAndForgetsItsRequests)
{
    struct Case {
        const char* name;
        QByteArray line;
        bool stopping;
        QList<AgentEvent> events;
    };
    // A stop under way outranks the outcome: the note is "Stopped." whether the line reports an
    // error or success. Otherwise a note needs is_error to be the boolean true, and an empty
    // result text is replaced by a general message.
    const QList<Case> cases = {
        {"success", R"({"type":"result","subtype":"success","is_error":false,"result":"done"})", false, {idleEvent()}},
        {"error with text",
         R"({"type":"result","is_error":true,"result":"Credit balance too low"})",
         false,
         {noteOf(u"Credit balance too low"_s), idleEvent()}},
        {"error without text",
         R"({"type":"result","is_error":true,"result":""})",
         false,
         {noteOf(u"Claude stopped with an error."_s), idleEvent()}},
        {"error flag not a boolean", R"({"type":"result","is_error":"true","result":"x"})", false, {idleEvent()}},
        {"interrupted", R"({"type":"result","is_error":true,"result":""})", true, {noteOf(u"Stopped."_s), idleEvent()}},
        {"interrupted success", R"({"type":"result","is_error":false})", true, {noteOf(u"Stopped."_s), idleEvent()}},
    };
    for (const Case& c : cases) {
        ClaudeStream reader = stream();
        // Leaves a request open in each case, so that the checks below prove the result line drops
        // it and that a late answer to it yields no reply.
        reader.handle(canUseTool("pending", "{}"));
        // Must be set before the result line is handled, since that line both reads the flag and
        // resets it.
        reader.isStopping = c.stopping;
        EXPECT_EQ(reader.handle(c.line), c.events) << c.name;
        EXPECT_TRUE(reader.asking.isEmpty()) << c.name;
        EXPECT_FALSE(reader.isStopping) << c.name;
        EXPECT_EQ(reader.respond(u"pending"_s, Approval::allow, std::nullopt), std::nullopt) << c.name;
    }
}

TEST(ClaudeStreamTest, UserTurnsCarryPicturesFirstAndListOtherFiles)
{
    // With no attachments the content is a plain string; with any it becomes a list of blocks,
    // even if a single text block is all it holds.
    EXPECT_EQ(ClaudeStream::userMessage(u"Fix src/a.c, \"now\""_s, {}),
              QByteArray(R"({"message":{"content":"Fix src/a.c, \"now\"","role":"user"},"type":"user"})"));

    // The four bytes 89 50 4E 47 encode to "iVBORw==" in Base64. The first is not valid UTF-8, so
    // picture data has to stay bytes and not pass through a string.
    const AgentAttachment png{u"/tmp/shot.png"_s, AgentPicture{u"image/png"_s, QByteArray("\x89PNG", 4)}};
    const AgentAttachment pdf{u"/tmp/spec sheet.pdf"_s, std::nullopt};
    const AgentAttachment gif{u"/tmp/a.gif"_s, AgentPicture{u"image/gif"_s, QByteArray("GIF8")}};
    EXPECT_EQ(
        ClaudeStream::userMessage(u"Look"_s, {png, pdf}),
        QByteArray(
            R"({"message":{"content":[)"
            R"({"source":{"data":"iVBORw==","media_type":"image/png","type":"base64"},"type":"image"},)"
            R"({"text":"Look\n\nAttached files:\n- /tmp/spec sheet.pdf","type":"text"}],"role":"user"},"type":"user"})"));
    // With neither text nor other files, no text block is sent at all.
    EXPECT_EQ(
        ClaudeStream::userMessage(QString(), {png, gif}),
        QByteArray(
            R"({"message":{"content":[)"
            R"({"source":{"data":"iVBORw==","media_type":"image/png","type":"base64"},"type":"image"},)"
            R"({"source":{"data":"R0lGOA==","media_type":"image/gif","type":"base64"},"type":"image"}],"role":"user"},"type":"user"})"));
    // Without a prompt the file list starts the text, with no blank lines before it. A file
    // attached twice is listed twice.
    EXPECT_EQ(
        ClaudeStream::userMessage(QString(), {pdf, pdf}),
        QByteArray(
            R"({"message":{"content":[{"text":"Attached files:\n- /tmp/spec sheet.pdf\n- /tmp/spec sheet.pdf","type":"text"}],"role":"user"},"type":"user"})"));
}

TEST(ClaudeStreamTest, InterruptsGoUnderFreshLowerCaseIds)
{
    const QByteArray first = ClaudeStream::interruptRequest();
    // Anchored at both ends, so braces around the id, upper-case digits or a trailing newline
    // would fail the match.
    const QRegularExpression shape(
        uR"(^\{"request":\{"subtype":"interrupt"\},"request_id":"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}","type":"control_request"\}$)"_s);
    EXPECT_TRUE(shape.match(QString::fromUtf8(first)).hasMatch()) << first.constData();
    EXPECT_NE(first, ClaudeStream::interruptRequest());
}

} // namespace
