/*
 * Runs the MCP bridge as a client would meet it, by feeding it request lines and comparing the
 * reply lines, error codes and messages. The early tests need no app: they cover the version
 * handshake, the request loop, malformed lines, the tool list and the mapping from a tool call to
 * an HTTP request. Those built on BridgeWithApp give each test its own home, where the endpoint
 * file tells the bridge which port and token to use, and most put a StandInApp behind that file. A
 * start of the app is made visible by setting the launch program to a small command whose effect
 * on a file can be checked. The last two tests turn reply bodies into tool result content with no
 * bridge at all.
 */
#include "agentapi/mcp/mcp_bridge.h"
#include "agentapi/mcp/mcp_tool_table.h"
#include "platform/json_writer.h"

#include "stand_in_app.h"
#include "support/case_name.h"
#include "support/needs_root.h"
#include "support/scoped_home.h"
#include "support/wait_until.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSemaphore>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Short waits keep the failure tests quick. The endpoint path is asked for on each call, so a
// fixture's home is already in place by then. No launch program is set here; a test that wants the
// bridge to start something adds launchProgram and launchArguments itself.
BridgeClient::Settings quickSettings()
{
    BridgeClient::Settings settings;
    settings.endpointFile = AgentEndpoint::filePath();
    // Bounds how long a test with a silent app takes: the bridge gives up on a reply after 400 ms.
    settings.replyWait = 400ms;
    settings.startupWait = 3s;
    settings.pollPause = 50ms;
    return settings;
}

// Feeds `lines` to the bridge on in-memory devices and returns its reply lines.
QList<QJsonObject> converse(MCPBridge& bridge, const QList<QByteArray>& lines)
{
    // QBuffer keeps a pointer to the array and takes no ownership, so text and written are
    // declared before the buffers that use them and outlive them.
    QByteArray text;
    // Every entry gets its newline here, so an empty entry reaches the bridge as a blank line.
    for (const QByteArray& line : lines)
        text += line + '\n';
    QBuffer input(&text);
    input.open(QIODevice::ReadOnly);
    QByteArray written;
    QBuffer output(&written);
    output.open(QIODevice::WriteOnly);
    // Control comes back only when run() returns, which it does once the input is used up. All
    // replies are then complete in `written`.
    bridge.run(input, output);
    QList<QJsonObject> replies;
    // Output that ends in a newline leaves an empty last piece, which is skipped. A line that is
    // not a JSON object still counts, as an empty object, so stray output shows up in the callers'
    // size checks.
    for (const QByteArray& line : written.split('\n')) {
        if (!line.isEmpty())
            replies += QJsonDocument::fromJson(line).object();
    }
    return replies;
}

QJsonObject converseOnce(MCPBridge& bridge, const QJsonObject& request)
{
    // The compact form matters: indented JSON spans several lines, and the bridge would take each
    // of them for a message of its own.
    const auto replies = converse(bridge, {QJsonDocument(request).toJson(QJsonDocument::Compact)});
    EXPECT_EQ(replies.size(), 1);
    // value(0) gives an empty object when there was no reply, so the caller's checks fail in the
    // ordinary way instead of reading past the end of the list.
    return replies.value(0);
}

// Builds the request that the single-call tests send. The id is fixed, since converseOnce() sees
// one reply and has nothing to tell apart.
QJsonObject toolCall(const QString& name, const QJsonObject& arguments = {})
{
    return {{"jsonrpc", "2.0"},
            {"id", 7},
            {"method", "tools/call"},
            {"params", QJsonObject{{"name", name}, {"arguments", arguments}}}};
}

// A reply without an error gives an empty object, so comparing the result with a full error object
// also proves that there was one.
QJsonObject errorOf(const QJsonObject& reply)
{
    return reply.value("error").toObject();
}

// A missing step on the way yields an undefined value and in the end an empty string, so a reply
// of another shape fails the comparison and does not crash.
QString firstText(const QJsonObject& reply)
{
    return reply["result"]["content"][0]["text"].toString();
}

// Puts the request line into the answer, for example {"seen":"GET /v1/time"}, so a test can tell
// from the tool result alone which request was made.
HTTPResponse echo(const HTTPRequest& request)
{
    return HTTPResponse::json(QJsonObject{{"seen", request.method + u' ' + request.path}}, 200);
}

// Starts "touch" the way the bridge starts the app and waits for its file: a
// start the bridge made before this one has had the same time to land.
void launchBarrier(const QString& path)
{
    // A fatal assertion returns from this function only. The calling test goes on, with the
    // failure recorded.
    ASSERT_TRUE(QProcess::startDetached("/usr/bin/touch", {path}));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path); }, std::chrono::seconds(5)));
}

// A port on which nothing listens.
quint16 closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port. The number has to be read before close(), after
    // which the server no longer reports it.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

struct VersionCase {
    std::string name;
    // Holds a JSON value and not a string, so that a row can ask with a number, or with Undefined
    // to leave the member out.
    QJsonValue asked;
    QString answered;
};

class BridgeInitialize : public testing::TestWithParam<VersionCase> {};

TEST_P(BridgeInitialize, AnswersTheVersionItSpeaks)
{
    MCPBridge bridge(quickSettings());
    QJsonObject params{{"clientInfo", QJsonObject{{"name", "probe"}}}};
    // A request without protocolVersion is a different case from one that carries a value of the
    // wrong type; both have a row below.
    if (!GetParam().asked.isUndefined())
        params.insert("protocolVersion", GetParam().asked);
    const QJsonObject reply =
        converseOnce(bridge, {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", params}});
    const QJsonObject result = reply["result"].toObject();
    EXPECT_EQ(result["protocolVersion"].toString(), GetParam().answered);
    // The whole object is compared, so a capability added to the bridge fails here until the
    // expectation is changed too.
    EXPECT_EQ(result["capabilities"].toObject(), (QJsonObject{{"tools", QJsonObject{}}}));
    EXPECT_EQ(result["serverInfo"].toObject(), (QJsonObject{{"name", "tavrin"}, {"version", "4.0"}}));
    EXPECT_EQ(reply["jsonrpc"].toString(), "2.0");
}

// The three known versions come back as asked. Whatever else is asked gets 2025-06-18, the newest
// of them: a later date, no version at all, and the number 20250618, which is not read as a date.
INSTANTIATE_TEST_SUITE_P(Versions, BridgeInitialize,
                         testing::Values(VersionCase{"Newest", "2025-06-18", "2025-06-18"},
                                         VersionCase{"March2025", "2025-03-26", "2025-03-26"},
                                         VersionCase{"November2024", "2024-11-05", "2024-11-05"},
                                         VersionCase{"Unknown", "2099-01-01", "2025-06-18"},
                                         VersionCase{"NotAString", 20250618, "2025-06-18"},
                                         VersionCase{"None", QJsonValue(QJsonValue::Undefined), "2025-06-18"}),
                         CaseName());

TEST(BridgeLoop, AnswersEveryRequestWithItsIdAndNoNotification)
{
    MCPBridge bridge(quickSettings());
    // Eight lines give five replies. The notification, the empty object and the blank line carry
    // no id and stay unanswered. An id of null is still an id, so that ping is answered, and the
    // line ending in a carriage return is read as if it ended without one.
    const auto replies = converse(bridge, {
                                              R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
                                              "{}",
                                              "",
                                              R"({"jsonrpc":"2.0","id":null,"method":"ping"})",
                                              R"({"jsonrpc":"2.0","id":"abc","method":"ping"})",
                                              "{\"jsonrpc\":\"2.0\",\"id\":42,\"method\":\"ping\"}\r",
                                              R"({"jsonrpc":"2.0","id":3,"method":"resources/list"})",
                                              R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":[1]})",
                                          });
    ASSERT_EQ(replies.size(), 5);
    EXPECT_TRUE(replies[0].contains("id") && replies[0]["id"].isNull());
    EXPECT_EQ(replies[0]["result"].toObject(), QJsonObject{});
    // Ids come back with their JSON type: the string "abc" stays a string and 42 stays a number.
    EXPECT_EQ(replies[1]["id"], QJsonValue("abc"));
    EXPECT_EQ(replies[2]["id"], QJsonValue(42));
    EXPECT_EQ(errorOf(replies[3]), (QJsonObject{{"code", -32601}, {"message", "Unknown method resources/list"}}));
    // params that are not an object count as empty, so there is no tool name.
    EXPECT_EQ(errorOf(replies[4]), (QJsonObject{{"code", -32602}, {"message", "Unknown tool "}}));
}

struct BadLineCase {
    std::string name;
    QByteArray line;
    // The id expected in the reply, which is null when none could be taken from the line.
    QJsonValue id;
    int code;
};

class BridgeBadLine : public testing::TestWithParam<BadLineCase> {};

// A client waits for the answer to every request it sent, so a line the bridge
// cannot serve still gets one, with the request's id when it can be read.
TEST_P(BridgeBadLine, GetsAnErrorReply)
{
    MCPBridge bridge(quickSettings());
    const BadLineCase& row = GetParam();
    // The ping after the bad line shows that the loop goes on: one error and one result are
    // expected, in the order of the lines.
    const auto replies = converse(bridge, {row.line, R"({"jsonrpc":"2.0","id":9,"method":"ping"})"});
    ASSERT_EQ(replies.size(), 2);
    EXPECT_EQ(replies[0]["jsonrpc"], QJsonValue("2.0"));
    // Tells a null id from a missing one; the member must be there even when there is nothing to
    // put in it.
    EXPECT_TRUE(replies[0].contains("id"));
    EXPECT_EQ(replies[0]["id"], row.id);
    EXPECT_EQ(errorOf(replies[0])["code"], QJsonValue(row.code));
    EXPECT_EQ(replies[1]["id"], QJsonValue(9));
}

// The code splits the rows in two: -32700 when the line cannot be parsed as JSON, -32600 when it
// parses but is no usable request. CutOff shows an id of 5 to the eye, yet gets null because
// nothing was parsed. An object as id is not handed back either. NoMethod and MethodNotAString
// have a readable id, 5 and "x", and get it back with the error.
INSTANTIATE_TEST_SUITE_P(
    Lines, BridgeBadLine,
    testing::Values(
        BadLineCase{"NotJSON", "not json", QJsonValue::Null, -32700},
        BadLineCase{"CutOff", R"({"jsonrpc":"2.0","id":5,"method":"pi)", QJsonValue::Null, -32700},
        BadLineCase{"LoneSurrogate", R"({"jsonrpc":"2.0","id":5,"method":"\ud800x"})", QJsonValue::Null, -32700},
        BadLineCase{"RawControlCharacter", "{\"id\":5,\"method\":\"a\tb\"}", QJsonValue::Null, -32700},
        BadLineCase{"Array", "[1,2]", QJsonValue::Null, -32600},
        BadLineCase{"String", R"("ping")", QJsonValue::Null, -32600},
        BadLineCase{"IdOfTheWrongType", R"({"jsonrpc":"2.0","id":{"a":1},"method":"ping"})", QJsonValue::Null, -32600},
        BadLineCase{"NoMethod", R"({"jsonrpc":"2.0","id":5})", 5, -32600},
        BadLineCase{"MethodNotAString", R"({"jsonrpc":"2.0","id":"x","method":7})", "x", -32600}),
    CaseName());

TEST(BridgeTools, ListsTheTwentyNineToolsInOrder)
{
    MCPBridge bridge(quickSettings());
    // The params are a string on purpose: the listing has to come out the same whatever they hold.
    const QJsonObject reply =
        converseOnce(bridge, {{"jsonrpc", "2.0"}, {"id", 2}, {"method", "tools/list"}, {"params", "x"}});
    const QJsonArray tools = reply["result"]["tools"].toArray();
    QStringList names;
    for (const QJsonValue& tool : tools) {
        names += tool["name"].toString();
        // keys() returns the names sorted, so these lists are alphabetical and match only the
        // exact set of members. A new member in a tool or its schema fails for every tool.
        EXPECT_EQ(tool.toObject().keys(), (QStringList{"annotations", "description", "inputSchema", "name", "title"}));
        EXPECT_EQ(tool["inputSchema"].toObject().keys(), (QStringList{"properties", "required", "type"}));
        EXPECT_EQ(tool["annotations"]["title"], tool["title"]);
        // Tools that change something must carry both further hints, and read-only tools neither.
        // A tool without readOnlyHint counts as changing, since a missing value reads as false.
        const bool changes = !tool["annotations"]["readOnlyHint"].toBool();
        EXPECT_EQ(tool["annotations"].toObject().contains("destructiveHint"), changes) << names.back().toStdString();
        EXPECT_EQ(tool["annotations"].toObject().contains("idempotentHint"), changes) << names.back().toStdString();
    }
    // The order is part of the expectation, and the checks below pick tools by position: index 8
    // is create_task and index 27 is undo_last. A tool inserted earlier in the list shifts those
    // indexes too.
    EXPECT_EQ(
        names,
        (QStringList{"list_projects",     "list_categories",  "list_tasks",     "read_attachment", "list_week",
                     "list_upgrades",     "timer_status",     "create_project", "create_task",     "update_task",
                     "move_task",         "plan_task",        "unplan_task",    "start_timer",     "stop_timer",
                     "log_time",          "list_changes",     "list_services",  "list_time",       "show_in_tavrin",
                     "update_project",    "complete_project", "delete_task",    "delete_project",  "update_time_entry",
                     "delete_time_entry", "hand_to_agent",    "undo_last",      "hand_in"}));

    const QJsonObject createTask = tools[8].toObject();
    // The dash is spelled as its three UTF-8 bytes, so fromUtf8() is needed to turn them into one
    // character before the comparison.
    EXPECT_EQ(
        createTask["description"].toString(),
        QString::fromUtf8("Add a task to a project. It goes in To Do unless you give a column \xE2\x80\x94 give one "
                          "when the person says where it goes (\"start it now\"). It is marked on the board until "
                          "the person looks."));
    EXPECT_EQ(createTask["inputSchema"]["required"].toArray(), (QJsonArray{"project", "title"}));
    EXPECT_EQ(createTask["inputSchema"]["properties"]["column"].toObject(),
              (QJsonObject{{"type", "string"},
                           {"enum", QJsonArray{"todo", "doing", "review", "done"}},
                           {"description", "todo (queued), doing (in progress), review (waiting on the person's "
                                           "review) or done."}}));
    // A property without a description has no such member at all, rather than an empty text.
    EXPECT_EQ(createTask["inputSchema"]["properties"]["note"].toObject(), (QJsonObject{{"type", "string"}}));
    EXPECT_EQ(tools[27]["annotations"].toObject(), (QJsonObject{{"title", "Undo"},
                                                                {"readOnlyHint", false},
                                                                {"openWorldHint", false},
                                                                {"destructiveHint", true},
                                                                {"idempotentHint", false}}));
    // A tool that takes no arguments still has an object schema, with empty properties and an
    // empty required list in place.
    EXPECT_EQ(tools[0]["inputSchema"].toObject(),
              (QJsonObject{{"type", "object"}, {"properties", QJsonObject{}}, {"required", QJsonArray{}}}));
}

struct MappingCase {
    std::string name;
    QString tool;
    QJsonObject arguments;
    QString method;
    QString path;
    // No value means a request without a body, as in the GET rows. An empty object is something
    // else: a body of {} that is sent, as for stop_timer.
    std::optional<QJsonObject> body;
};

class ToolMapping : public testing::TestWithParam<MappingCase> {};

TEST_P(ToolMapping, BecomesOneRequest)
{
    const MappingCase& row = GetParam();
    // Marks what passes through it, so a row shows where a project is resolved: list_tasks puts
    // ID-Bench in its path, while create_task leaves the project "x" in its body as given.
    const auto resolver = [](const QJsonValue& reference) -> std::expected<QString, BridgeError> {
        return "ID-" + reference.toString();
    };
    // The table only builds the request and sends nothing. The last argument is the folder that
    // hand_in reports as its checkout.
    const auto request = MCPToolTable::request(row.tool, row.arguments, resolver, "/work/here");
    ASSERT_TRUE(request.has_value()) << request.error().message.toStdString();
    EXPECT_EQ(request->method, row.method);
    EXPECT_EQ(request->path, row.path);
    EXPECT_EQ(request->body, row.body);
}

// An empty string counts as not given, so list_week with an empty "from" has no query. list_time
// keeps "&" in a value and encodes only the space, giving a&b%20c, while read_attachment encodes
// signs that would split its query: "a=b+c.png" becomes a%3Db%2Bc.png. In update_task an empty
// note is kept and becomes newNote, which is distinct from leaving it out. Arguments a tool does
// not know, such as x for stop_timer, are dropped, and hand_in replaces a given checkout by the
// bridge's folder.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolMapping,
    testing::Values(
        MappingCase{"ListTasks", "list_tasks", {{"project", "Bench"}}, "GET", "/v1/projects/ID-Bench/tasks", {}},
        MappingCase{"ListUpgrades", "list_upgrades", {{"project", "x"}}, "GET", "/v1/projects/ID-x/upgrades", {}},
        MappingCase{"ChangesOfAProject", "list_changes", {{"project", "x"}}, "GET", "/v1/changes?project=ID-x", {}},
        MappingCase{"ChangesWithAnEmptyProject", "list_changes", {{"project", ""}}, "GET", "/v1/changes", {}},
        MappingCase{"WeekFrom", "list_week", {{"from", "2025-03-01"}}, "GET", "/v1/week?from=2025-03-01", {}},
        MappingCase{"WeekWithoutDay", "list_week", {{"from", ""}}, "GET", "/v1/week", {}},
        MappingCase{"TimeWithOnlyTo", "list_time", {{"to", "2025-03-02"}}, "GET", "/v1/time?to=2025-03-02", {}},
        MappingCase{"TimeWithNeither", "list_time", {}, "GET", "/v1/time", {}},
        MappingCase{"TimeKeepsQuerySigns",
                    "list_time",
                    {{"from", "a&b c"}, {"to", "x"}},
                    "GET",
                    "/v1/time?from=a&b%20c&to=x",
                    {}},
        MappingCase{"AttachmentEncodesItemSigns",
                    "read_attachment",
                    {{"task", "Fix & ship"}, {"name", "a=b+c.png"}},
                    "GET",
                    "/v1/tasks/attachment?task=Fix%20%26%20ship&name=a%3Db%2Bc.png",
                    {}},
        MappingCase{"CreateTask",
                    "create_task",
                    {{"project", "x"}, {"title", "T"}},
                    "POST",
                    "/v1/tasks",
                    QJsonObject{{"project", "x"}, {"title", "T"}}},
        MappingCase{"UpdateTaskNoteBecomesNewNote",
                    "update_task",
                    {{"task", "t"}, {"note", ""}, {"addToNote", "a"}},
                    "POST",
                    "/v1/tasks/update",
                    QJsonObject{{"task", "t"}, {"newNote", ""}, {"addToNote", "a"}}},
        MappingCase{"StopTimerSendsAnEmptyObject", "stop_timer", {{"x", 1}}, "POST", "/v1/timer/stop", QJsonObject{}},
        MappingCase{"UndoSendsAnEmptyObject", "undo_last", {{"x", 1}}, "POST", "/v1/undo", QJsonObject{}},
        MappingCase{"HandInNamesTheBridgesFolder",
                    "hand_in",
                    {{"branch", "b"}, {"checkout", "/elsewhere"}},
                    "POST",
                    "/v1/handins",
                    QJsonObject{{"branch", "b"}, {"checkout", "/work/here"}}},
        MappingCase{"TimeEntryUpdate",
                    "update_time_entry",
                    {{"entry", "e"}},
                    "POST",
                    "/v1/time/update",
                    QJsonObject{{"entry", "e"}}},
        MappingCase{
            "HandToAgent", "hand_to_agent", {{"task", "t"}}, "POST", "/v1/tasks/handoff", QJsonObject{{"task", "t"}}}),
    CaseName());

TEST(ToolMappingErrors, UnknownToolsAndMissingProjects)
{
    // Counts the lookups, to show that an unknown tool is turned down before a project is
    // resolved.
    int resolved = 0;
    const auto resolver = [&](const QJsonValue&) -> std::expected<QString, BridgeError> {
        ++resolved;
        return std::unexpected(BridgeError{-32602, "A project id or name is required."});
    };
    // Names must match exactly: neither a capital letter nor a missing "s" is forgiven.
    for (const QString& name : {QStringLiteral("List_projects"), QStringLiteral("list_project")}) {
        const auto request = MCPToolTable::request(name, {}, resolver, "/");
        ASSERT_FALSE(request.has_value());
        EXPECT_EQ(request.error().code, -32602);
        EXPECT_EQ(request.error().message, "Unknown tool " + name);
    }
    // With no project given the resolver is still asked, and its error comes back unchanged. This
    // is the single call counted below.
    const auto request = MCPToolTable::request("list_tasks", {}, resolver, "/");
    ASSERT_FALSE(request.has_value());
    EXPECT_EQ(request.error().message, "A project id or name is required.");
    EXPECT_EQ(resolved, 1);
}

class BridgeWithApp : public testing::Test {
protected:
    // As a member it exists before the test body asks for the endpoint path, and it goes after the
    // app and bridge that the body declares.
    ScopedHome home;
};

TEST_F(BridgeWithApp, ToolCallIsForwardedWithTokenAndClientName)
{
    StandInApp app([](const HTTPRequest& request) {
        if (request.path == "/v1/timer")
            return HTTPResponse::error("No clock.", 404);
        return echo(request);
    });
    MCPBridge bridge(quickSettings());
    // One conversation over one bridge, because the client name from the first initialize has to
    // last until the later tool calls.
    const auto replies = converse(
        bridge,
        {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":"claude-code"}}})",
         R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"create_task","arguments":{"project":"0A0B0C0D-0000-4000-8000-000000000001","title":"Ship it"}}})",
         R"({"jsonrpc":"2.0","id":3,"method":"initialize","params":{}})",
         R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"timer_status"}})"});
    ASSERT_EQ(replies.size(), 4);
    EXPECT_EQ(
        replies[1]["result"].toObject(),
        (QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", R"({"seen":"POST \/v1\/tasks"})"}}}},
                     {"isError", false}}));
    // An HTTP error from the app is a tool result with isError set, not a JSON-RPC error. The
    // app's own body is passed on as the text.
    EXPECT_EQ(replies[3]["result"]["isError"], QJsonValue(true));
    EXPECT_EQ(firstText(replies[3]), R"({"error":"No clock."})");

    const auto requests = app.requests();
    // Only the two tool calls reach the app; initialize is answered by the bridge itself.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].bearerToken(), app.endpoint().token);
    EXPECT_EQ(requests[0].headers.value("x-tavrin-client"), "claude-code");
    EXPECT_EQ(QJsonDocument::fromJson(requests[0].body).object(),
              (QJsonObject{{"project", "0A0B0C0D-0000-4000-8000-000000000001"}, {"title", "Ship it"}}));
    // An initialize without client info keeps the name it had.
    EXPECT_EQ(requests[1].headers.value("x-tavrin-client"), "claude-code");
    EXPECT_EQ(requests[1].method, "GET");
}

TEST_F(BridgeWithApp, AClientNameCannotAddHeaders)
{
    StandInApp app(echo);
    MCPBridge bridge(quickSettings());
    // These are raw literals, so \r\n reaches the bridge as a JSON escape and turns into two real
    // control characters when parsed.
    const auto replies = converse(
        bridge,
        {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":"x\r\nOrigin: evil"}}})",
         R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_projects"}})"});
    ASSERT_EQ(replies.size(), 2);
    EXPECT_EQ(replies[1]["result"]["isError"], QJsonValue(false));
    ASSERT_EQ(app.requests().size(), 1u);
    // The line break is taken out and the rest joined: "x" and "Origin: evil" become one value,
    // and no header of its own comes of it.
    EXPECT_EQ(app.requests()[0].headers.value("x-tavrin-client"), "xOrigin: evil");
    EXPECT_FALSE(app.requests()[0].headers.contains("origin"));
}

TEST_F(BridgeWithApp, ProjectNamesAreLookedUpIgnoringCase)
{
    StandInApp app([](const HTTPRequest& request) {
        if (request.path == "/v1/projects")
            return HTTPResponse::json(QJsonArray{QJsonObject{{"id", "P1"}, {"name", "Bench"}},
                                                 QJsonObject{{"id", "P2"}, {"name", "Twin"}},
                                                 QJsonObject{{"id", "P3"}, {"name", "TWIN"}}});
        return echo(request);
    });
    BridgeClient client(quickSettings());
    EXPECT_EQ(client.projectID("bench"), "P1");
    // Case is ignored even when one name matches to the letter: "Twin" fits P2 exactly, but P3 is
    // called "TWIN", so neither is chosen.
    EXPECT_EQ(client.projectID("Twin").error().message, "More than one project is called 'Twin'. Use its id.");
    EXPECT_EQ(client.projectID("Gone").error().message, "No project called 'Gone'. Call list_projects to see them.");
    EXPECT_EQ(client.projectID("").error().message, "A project id or name is required.");
    EXPECT_EQ(client.projectID(3).error().code, -32602);
    // One request each for "bench", "Twin" and "Gone", so the list is read anew for every name.
    // The empty string and the number 3 are turned down without asking.
    EXPECT_EQ(app.calls().size(), 3);
    // An id in UUID form is used as it is, without asking.
    EXPECT_EQ(client.projectID("0a0b0c0d-0000-4000-8000-00000000000f"), "0a0b0c0d-0000-4000-8000-00000000000f");
    EXPECT_EQ(app.calls().size(), 3);
}

TEST_F(BridgeWithApp, AProjectListThatIsNotAListFails)
{
    // The error body is a JSON object and not an array. The lookup reports its own failure and
    // does not claim that the project is unknown.
    StandInApp app([](const HTTPRequest&) { return HTTPResponse::error("Missing or wrong token.", 401); });
    BridgeClient client(quickSettings());
    const auto id = client.projectID("Bench");
    EXPECT_EQ(id.error().code, -32603);
    EXPECT_EQ(id.error().message, "Could not read the project list.");
}

TEST_F(BridgeWithApp, ASentRequestThatTimesOutIsNeverSentAgain)
{
    // The app takes the request and answers only once the test lets it, long
    // after the bridge has stopped waiting.
    QSemaphore answerNow;
    StandInApp app([&answerNow](const HTTPRequest& request) {
        answerNow.acquire();
        return echo(request);
    });
    // Declared after the app, so it is destroyed before it: the handler blocked in acquire() is
    // let go before the app is torn down, also when the test returns early.
    const struct Release {
        QSemaphore& semaphore;
        ~Release() { semaphore.release(); }
    } release{answerNow};
    const QString marker = home.path("launched");
    BridgeClient::Settings settings = quickSettings();
    // "Starting the app" creates the marker file here, so the marker exists only if the bridge
    // tried a start.
    settings.launchProgram = "/usr/bin/touch";
    settings.launchArguments = {marker};
    MCPBridge bridge(settings);
    const QJsonObject reply = converseOnce(bridge, toolCall("log_time", {{"minutes", 30}}));
    EXPECT_EQ(errorOf(reply), (QJsonObject{{"code", -32001}, {"message", "Tavrin did not answer in time."}}));
    // The request may have taken effect although no answer came. Sending it again could log the
    // same 30 minutes twice, so exactly one call is allowed.
    EXPECT_EQ(app.calls(), QStringList{"POST /v1/time"});
    // Has to come before the check: a missing marker means something only after a start made
    // earlier has had time to create it.
    launchBarrier(home.path("barrier"));
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(BridgeWithApp, ARefusedConnectionStartsTheAppAndSendsOnce)
{
    StandInApp app(echo);
    // The file left by a crash points at a port where nobody listens; starting
    // "the app" brings back the file of the one that runs.
    const QString next = home.path("next.json");
    // The good file is copied before the next line overwrites it with the closed port; the other
    // way round there would be nothing to bring back.
    ASSERT_TRUE(QFile::copy(AgentEndpoint::filePath(), next));
    AgentEndpoint::write(closedPort(), app.endpoint().token);
    BridgeClient::Settings settings = quickSettings();
    settings.launchProgram = "/bin/cp";
    settings.launchArguments = {next, AgentEndpoint::filePath()};
    MCPBridge bridge(settings);
    const QJsonObject reply = converseOnce(bridge, toolCall("create_project", {{"name", "New"}}));
    EXPECT_EQ(reply["result"]["isError"], QJsonValue(false)) << QJsonDocument(reply).toJson().constData();
    // After the start the bridge makes a read first, and the POST arrives once. The failed first
    // connection leaves no trace in this list, as it never reached the app.
    EXPECT_EQ(app.calls(), (QStringList{"GET /v1/categories", "POST /v1/projects"}));
}

TEST_F(BridgeWithApp, AStaleTokenIsAnAnswerNotAReasonToStart)
{
    StandInApp app(echo);
    // The port stays right and only the token is wrong, so the connection succeeds and the app
    // answers with a refusal.
    AgentEndpoint::write(app.endpoint().port, AgentEndpoint::newToken());
    const QString marker = home.path("launched");
    BridgeClient::Settings settings = quickSettings();
    settings.launchProgram = "/usr/bin/touch";
    settings.launchArguments = {marker};
    MCPBridge bridge(settings);
    const QJsonObject reply = converseOnce(bridge, toolCall("list_projects"));
    EXPECT_EQ(reply["result"]["isError"], QJsonValue(true));
    EXPECT_EQ(firstText(reply), R"({"error":"Missing or wrong token."})");
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(BridgeWithApp, ABodyOverTheAppsLimitGetsTheAppsOwnReply)
{
    StandInApp app(echo);
    MCPBridge bridge(quickSettings());
    // A line within the limit whose body, with every "/" sent as "\/", is over
    // it; the app would close while the body is still on its way.
    const QJsonObject reply = converseOnce(
        bridge, toolCall("create_project", {{"name", QString(int(HTTPRequest::maxBodyBytes * 3 / 4), u'/')}}));
    EXPECT_EQ(reply["result"]["isError"], QJsonValue(true)) << QJsonDocument(reply).toJson().constData();
    EXPECT_EQ(firstText(reply), R"({"error":"Body too large."})");
    // The refused request is never handed to the app's handler, so nothing may be recorded as a
    // call.
    EXPECT_TRUE(app.calls().isEmpty());
}

// Through a pipe as a client writes it: a line longer than anything the API
// takes is answered without being held, and the line after it is served.
TEST_F(BridgeWithApp, ALineOverTheBodyLimitIsAnsweredAndTheNextIsServed)
{
    // A separate process with real pipes, unlike the in-memory buffers of converse(), so the long
    // line arrives in pieces.
    QProcess bridge;
    bridge.start(MCP_BRIDGE_PEER, {});
    ASSERT_TRUE(bridge.waitForStarted(10'000));
    // The padding alone exceeds the limit by 8 MiB, so the rest of the line does not matter.
    const QByteArray pad(HTTPRequest::maxBodyBytes + 8 * 1024 * 1024, 'x');
    bridge.write(R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":")" + pad + "\"}}\n" +
                 R"({"jsonrpc":"2.0","id":2,"method":"ping"})" + '\n');
    // Gives the bridge its end of input once everything is written. Without it the process would
    // go on waiting for lines and never leave.
    bridge.closeWriteChannel();
    QByteArray replies;
    ASSERT_TRUE(waitUntil([&] {
        // Output is collected while the process runs and not only at its end.
        replies += bridge.readAllStandardOutput();
        return bridge.state() == QProcess::NotRunning;
    }));
    // Picks up what arrived between the last read in the loop and the end of the process.
    replies += bridge.readAllStandardOutput();
    // The first line had the id 1, but it is dropped without being parsed, so the error carries
    // null. The members stand in alphabetical order because the comparison is on the written
    // bytes.
    EXPECT_EQ(replies, R"({"error":{"code":-32600,"message":"Body too large."},"id":null,"jsonrpc":"2.0"})"
                       "\n"
                       R"({"id":2,"jsonrpc":"2.0","result":{}})"
                       "\n");
}

// What another local user can do once the app's port is free: listen on it.
// The socket is made under another file-system user id, which only root may
// take on, so that the kernel reports it as that user's.
TEST_F(BridgeWithApp, AListenerOfAnotherUserNeverGetsTheToken)
{
    TAVRIN_SKIP_UNLESS_ROOT("only root can listen as another user");
    ::setfsuid(65534);
    // Only the creation of the socket happens under the other id. It is put back at once, so the
    // files written later belong to the usual user again.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ::setfsuid(0);
    ASSERT_GE(listener, 0);
    // Zeroed so that the port is 0 and the kernel chooses one; getsockname() then fills in the
    // real number for the endpoint file.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    AgentEndpoint::write(ntohs(address.sin_port), AgentEndpoint::newToken());

    MCPBridge bridge(quickSettings());
    const QJsonObject reply = converseOnce(bridge, toolCall("list_projects"));
    EXPECT_EQ(errorOf(reply)["message"],
              QJsonValue("Tavrin is not running and could not be started. Open it and try again."));
    // The bridge connected, found the listener foreign and sent nothing: the
    // connection waits in the queue without a byte.
    const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    ASSERT_GE(accepted, 0);
    char byte = 0;
    // On this non-blocking socket recv() gives 0 if the bridge has closed the connection and -1 if
    // nothing has come. A result of 1 would mean that the bridge had sent something.
    EXPECT_LE(::recv(accepted, &byte, 1, 0), 0);
    ::close(accepted);
    ::close(listener);
}

TEST_F(BridgeWithApp, NoAppAndNoWayToStartIt)
{
    // This test starts no app and quickSettings() names no launch program, so the bridge can
    // neither connect nor start anything. The message differs from the one for an app that was
    // started but stays silent.
    MCPBridge bridge(quickSettings());
    const QJsonObject reply = converseOnce(bridge, toolCall("list_projects"));
    EXPECT_EQ(errorOf(reply),
              (QJsonObject{{"code", -32001},
                           {"message", "Tavrin is not running and could not be started. Open it and try again."}}));
}

TEST_F(BridgeWithApp, AStartedAppThatNeverAnswersIsStartedOnlyOnceWithinFiveSeconds)
{
    const QString marker = home.path("launched");
    BridgeClient::Settings settings = quickSettings();
    // The bridge waits this long in vain for the started program, since touch never listens on a
    // port.
    settings.startupWait = 300ms;
    settings.launchProgram = "/usr/bin/touch";
    settings.launchArguments = {marker};
    MCPBridge bridge(settings);
    const QString notAnswering = "Tavrin was started but is not answering yet. Try again in a moment.";
    EXPECT_EQ(errorOf(converseOnce(bridge, toolCall("list_projects")))["message"].toString(), notAnswering);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(marker); }, 3s));
    // Removed so that a second start would show by creating it again. The next call follows at
    // once, well within the five seconds, and must give the same message without a start.
    QFile::remove(marker);
    EXPECT_EQ(errorOf(converseOnce(bridge, toolCall("list_projects")))["message"].toString(), notAnswering);
    launchBarrier(home.path("barrier"));
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(BridgeContent, PicturesBecomeImageItems)
{
    // The images are taken out of the object and the rest is written as the first item, with
    // sorted keys and "/" as "\/". The picture without a mimeType is left out, so three entries
    // give two image items.
    const QJsonArray split = BridgeClient::content(
        R"({"text":"a/b","images":[{"mimeType":"image/png","base64":"AAA"},{"base64":"BBB"},{"mimeType":"image/jpeg","base64":"CCC"}],"name":"x"})");
    EXPECT_EQ(split, (QJsonArray{QJsonObject{{"type", "text"}, {"text", R"({"name":"x","text":"a\/b"})"}},
                                 QJsonObject{{"type", "image"}, {"data", "AAA"}, {"mimeType", "image/png"}},
                                 QJsonObject{{"type", "image"}, {"data", "CCC"}, {"mimeType", "image/jpeg"}}}));

    // Only an "images" array at the top level of an object counts. Nested deeper, of another type
    // or in a body that is no object, it is ignored, and the body stays as it came, byte for byte.
    for (const QString& body :
         {QStringLiteral(R"({"inner":{"images":[{"mimeType":"a","base64":"b"}]}})"),
          QStringLiteral(R"({"images":"none"})"), QStringLiteral(R"(["images"])"), QStringLiteral("plain text")})
        EXPECT_EQ(BridgeClient::content(body), (QJsonArray{QJsonObject{{"type", "text"}, {"text", body}}}));
}

// The tool result is written straight from the reply's bytes unless it holds
// pictures; what it writes must be what writing the items would.
TEST(BridgeContent, WrittenContentIsTheItemsWritten)
{
    const QString pictures = R"({"text":"a/b","images":[{"mimeType":"image/png","base64":"AAA"}],"name":"x"})";
    const QString longEscapes = QString(5'000, u'"') + QString(3'000, QChar(0x01)) + QStringLiteral("é/\\n");
    for (const QString& body :
         {QString(), QStringLiteral("plain text"), QStringLiteral(R"({"name":"a \"b\" / c","note":"line\nnext"})"),
          QStringLiteral("caf\u00e9 \u2013 \U0001F642 \t\r"), longEscapes, pictures,
          QStringLiteral(R"({"images":"none"})")}) {
        // Both paths must use the same writing rules, so the options are part of the expectation:
        // slashes stay plain and null members are kept.
        const auto items =
            JsonWriter::write(BridgeClient::content(body),
                              {.slashes = JsonWriter::Slashes::Plain, .nullMembers = JsonWriter::NullMembers::Keep});
        ASSERT_TRUE(items.has_value());
        EXPECT_EQ(BridgeClient::writtenContent(body.toUtf8()), *items) << body.left(40).toStdString();
    }
}
