/*
 * Runs LanguageServer against a scripted server and checks both ends of the conversation: the
 * messages the server received, and what the client made of its answers. A script line names a
 * method and what the server does on receiving it, such as giving a result, sending a message of
 * its own, staying silent or exiting. Session joins the two and records stops and diagnostics.
 * Most answers come later, so tests wait for a condition before they read, and often use an
 * answered request as a barrier for everything sent before it. A few tests call the static issues
 * function directly, with no server.
 */
#include "lsp/language_server.h"

#include "lsp_test_support.h"
#include "support/log_lines.h"
#include "support/odd_files.h"

#include <QThreadPool>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A session with the scripted server, its stops and deliveries recorded.
class Session {
public:
    // The session's arguments ask the server for its folder and transport, so the server has to be
    // declared, and thus built, before the session. The name "fake" turns up again in stop reasons
    // and log lines, and as the key of the settings in the first test.
    explicit Session(const QByteArray& script, JSON settings = JSON(), JSON options = JSON())
        : server(script), session(u"fake"_s, std::move(settings), QUrl::fromLocalFile(server.folder()),
                                  server.transport(), std::move(options))
    {
        // The callbacks hold this, so a Session has to stay where it was built. A stop is recorded
        // with its reason, or nullopt when there is none, and a delivery with its kept issues
        // only, not with the count of further ones.
        session.onStop = [this](const std::optional<QString>& reason) { stops.append(reason); };
        session.onDiagnostics = [this](const QUrl& url, const LanguageServer::Issues& issues) {
            deliveries.append({url, issues.kept});
        };
    }

    void startAndWait()
    {
        // Waits only until the start is decided, which may also mean stopped: the tests of failing
        // starts use it too. It uses EXPECT, so after a timeout the test goes on with a session
        // that is still starting.
        session.start();
        EXPECT_TRUE(waitUntil([&] { return session.state().phase != LanguageServer::Phase::starting; }));
    }

    QUrl file(const QString& name) const { return QUrl::fromLocalFile(server.folder() + u'/' + name); }

    template <typename T> LSPResult<T> wait(const std::function<LSPRequest(LanguageServer::Callback<T>)>& ask)
    {
        // Hands over to resultOf, which supplies the callback that ask passes on as done. Callers
        // write T out, since it can't be deduced from a lambda with an auto parameter.
        return resultOf(ask);
    }

    // The methods the server received, in order.
    QStringList methods() const
    {
        QStringList names;
        for (const JSON& message : server.received()) {
            // The client's answers to the server's own requests carry an id but no method, so they
            // are left out. What remains are the requests and notifications the client sent; tests
            // that skip the first two with mid(2) skip initialize and initialized.
            if (const QString* method = message.stringAt(u"method"_s))
                names.append(*method);
        }
        return names;
    }

    FakeServer server;
    LanguageServer session;
    QList<std::optional<QString>> stops;
    QList<std::pair<QUrl, QList<SyntaxIssue>>> deliveries;
};

// The document is opened before the server has answered initialize, so its didOpen has to wait.
// Once the answer is in, the order is fixed: initialized, then the settings, then what was held
// back. A server thus knows its settings before it sees the first document.
TEST(LanguageServer, HandshakesThenSendsWhatWasHeldBack)
{
    Session s("initialize result {\"capabilities\": {\"hoverProvider\": true}}\n", parsed(R"({"fake": {"a": 1}})"));
    s.session.start();
    s.session.open(s.file(u"a.ts"_s), u"typescript"_s, u"let a = 1"_s);
    EXPECT_EQ(s.session.state().phase, LanguageServer::Phase::starting);
    ASSERT_TRUE(waitUntil([&] { return s.methods().size() >= 4; }));
    EXPECT_EQ(s.methods(), (QStringList{u"initialize"_s, u"initialized"_s, u"workspace/didChangeConfiguration"_s,
                                        u"textDocument/didOpen"_s}));
    EXPECT_EQ(s.session.state().phase, LanguageServer::Phase::running);
    EXPECT_TRUE(s.session.hasCapability(u"hoverProvider"_s));

    const JSON initialize = s.server.received().first();
    const JSON* params = initialize.find(u"params"_s);
    EXPECT_EQ(*params->find(u"rootUri"_s), JSON(LanguageServer::uriText(QUrl::fromLocalFile(s.server.folder()))));
    EXPECT_EQ(*params->find({u"capabilities"_s, u"general"_s, u"positionEncodings"_s}), JSON::array({u"utf-16"_s}));
    // The key is present with a null value when no options were given, which differs from leaving
    // it out. Both are checked, as find gives a null pointer for an absent key.
    ASSERT_NE(params->find(u"initializationOptions"_s), nullptr);
    EXPECT_TRUE(params->find(u"initializationOptions"_s)->isNull());
    EXPECT_EQ(params->find({u"workspaceFolders"_s})->array()->size(), 1);
    // Message 2, counted from 0, is the didChangeConfiguration of the list above. The settings go
    // out whole, with the outer "fake" key still around them.
    EXPECT_EQ(*s.server.received().at(2).find({u"params"_s, u"settings"_s}), parsed(R"({"fake": {"a": 1}})"));
}

// An answer without a capabilities member is still a successful start: the phase is running, the
// capabilities are null, and asking for one gives false. The settings are null here, so no
// didChangeConfiguration follows initialized.
TEST(LanguageServer, RunsWithoutCapabilitiesAndSendsNoNullSettings)
{
    Session s("initialize result {}\n");
    s.startAndWait();
    EXPECT_EQ(s.session.state(), (LanguageServer::State{LanguageServer::Phase::running, std::nullopt}));
    EXPECT_TRUE(s.session.capabilities().isNull());
    EXPECT_FALSE(s.session.hasCapability(u"hoverProvider"_s));
    ASSERT_TRUE(waitUntil([&] { return s.methods().size() >= 2; }));
    EXPECT_EQ(s.methods(), (QStringList{u"initialize"_s, u"initialized"_s}));
}

TEST(LanguageServer, StopsWithAReasonWhenTheStartFails)
{
    // Each script makes initialize fail in another way: the server exits, answers with an error,
    // or sends a body cut short. In the last one the body is 53 bytes long but declared as 43, so
    // reading ends after {"capabili, in the middle of a key. The reason shown then tells of an
    // unreadable answer instead of none.
    struct Case {
        QByteArray script;
        QString reason;
    } cases[] = {
        {"initialize exit 1 gone\n", u"fake didn't answer when started. gone"_s},
        {"initialize error {\"code\": 1, \"message\": \"bad root\"}\n",
         u"fake didn't answer when started (bad root)."_s},
        // The answer's declared length is 10 bytes short, and nothing follows.
        {"initialize raw Content-Length: "
         "43\\r\\n\\r\\n{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{\"capabilities\":{}}}\n"
         "initialize silent\n",
         u"fake answered when started, but the answer couldn't be read: it ends inside its JSON, as if its declared "
         u"length were short."_s},
    };
    for (const Case& row : cases) {
        Session s(row.script);
        QList<LSPResult<void>> waiters;
        // Registered before the start and twice, to show that each waiter is called once when the
        // start fails. They get the plain ended failure; the wording for people is only in the
        // state and in onStop.
        s.session.ready([&](LSPResult<void> result) { waiters.append(result); });
        s.session.ready([&](LSPResult<void> result) { waiters.append(result); });
        s.startAndWait();
        EXPECT_EQ(s.session.state(), (LanguageServer::State{LanguageServer::Phase::stopped, row.reason}));
        EXPECT_EQ(waiters,
                  (QList<LSPResult<void>>{std::unexpected(LSPFailure::ended()), std::unexpected(LSPFailure::ended())}));
        // A stop after the stop changes nothing: onStop has still been called once, with the first
        // reason, and "again" appears nowhere.
        s.session.stop(u"again"_s);
        EXPECT_EQ(s.stops, (QList<std::optional<QString>>{row.reason}));
    }

    LanguageServer missing(u"nothing"_s, JSON(), QUrl::fromLocalFile(QDir::tempPath()),
                           std::make_unique<ProcessTransport>(u"/nonexistent/nothing"_s, QStringList{},
                                                              QDir::tempPath(), inheritedEnvironment()),
                           JSON());
    // A program that can't be started is known at once, so the state is read right after start
    // without any waiting. The text after the colon is left unchecked.
    missing.start();
    ASSERT_EQ(missing.state().phase, LanguageServer::Phase::stopped);
    EXPECT_TRUE(missing.state().reason->startsWith(u"nothing wouldn't start: "_s));
}

// The exit reaches two places: the open request fails with ended, and the state takes the server's
// last words as its reason. After a successful start that text stands alone, without the "didn't
// answer when started" of a failed one.
TEST(LanguageServer, FailsRequestsWithEndedWhenTheServerExitsMidRequest)
{
    Session s("initialize result {\"capabilities\": {\"hoverProvider\": true}}\n"
              "textDocument/hover exit 7 segmentation fault\n");
    s.startAndWait();
    s.session.open(s.file(u"a.ts"_s), u"typescript"_s, u"x"_s);
    const auto hover =
        s.wait<std::optional<QString>>([&](auto done) { return s.session.hover(s.file(u"a.ts"_s), 0, done); });
    EXPECT_EQ(hover, std::unexpected(LSPFailure::ended()));
    ASSERT_TRUE(waitUntil([&] { return !s.stops.isEmpty(); }));
    EXPECT_EQ(s.session.state(), (LanguageServer::State{LanguageServer::Phase::stopped, u"segmentation fault"_s}));
    // Documents are forgotten when the server stops. The second hover still gives ended and not
    // the nullopt that a running session gives for a file that isn't open, so callers can tell a
    // dead server from an empty answer.
    EXPECT_FALSE(s.session.hasDocument(s.file(u"a.ts"_s)));
    const auto after =
        s.wait<std::optional<QString>>([&](auto done) { return s.session.hover(s.file(u"a.ts"_s), 0, done); });
    EXPECT_EQ(after, std::unexpected(LSPFailure::ended()));
}

// The didChange notifications the server received, as (version, change).
QList<std::pair<JSON, JSON>> changes(const Session& s)
{
    QList<std::pair<JSON, JSON>> list;
    for (const JSON& message : s.server.received(u"textDocument/didChange"_s)) {
        // Only the first entry of contentChanges is taken, as these tests expect one change per
        // notification. The version shows whether an edit was sent by itself or joined with
        // others.
        list.append({*message.find({u"params"_s, u"textDocument"_s, u"version"_s}),
                     message.find({u"params"_s, u"contentChanges"_s})->array()->first()});
    }
    return list;
}

// Columns count UTF-16 units, so the emoji takes two: in let a = "😀"; the quote is at 8 and the
// pair at 9 and 10. The two emoji differ only in the second unit, yet the range sent is 9 to 11
// with the whole new emoji, because a range starting at 10 would split the pair.
TEST(LanguageServer, SendsIncrementalChangesInUTF16WithoutGaps)
{
    Session s("initialize result {\"capabilities\": {\"textDocumentSync\": {\"change\": 2}}}\n");
    s.startAndWait();
    const QUrl url = s.file(u"emoji.ts"_s);
    s.session.open(url, u"typescript"_s, u"let a = \"😀\";\nlet b;\n"_s);
    s.session.change(url, u"let a = \"😁\";\nlet b;\n"_s); // shares its high surrogate
    s.session.change(url, u"let a = \"😁\";\nlet bc;\n"_s);
    // An equal text uses up no version either: the versions sent are 2, 3 and 4, without the gap
    // the name of the test speaks of.
    s.session.change(url, u"let a = \"😁\";\nlet bc;\n"_s); // no change: nothing sent
    // Another spelling of the same file names the same document.
    s.session.change(QUrl::fromLocalFile(s.server.folder() + u"/sub/../emoji.ts"_s), u"x"_s);
    ASSERT_TRUE(waitUntil([&] { return changes(s).size() >= 3; }));
    const auto sent = changes(s);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].first, JSON(2));
    EXPECT_EQ(sent[0].second,
              parsed(R"({"range": {"start": {"line": 0, "character": 9}, "end": {"line": 0, "character": 11}},
                         "text": "😁"})"));
    EXPECT_EQ(sent[1].first, JSON(3));
    EXPECT_EQ(sent[1].second,
              parsed(R"({"range": {"start": {"line": 1, "character": 5}, "end": {"line": 1, "character": 5}},
                         "text": "c"})"));
    EXPECT_EQ(sent[2].first, JSON(4));
    EXPECT_EQ(s.session.document(url)->version, 4);
    EXPECT_EQ(s.session.document(url)->text(), u"x"_s);
}

// The editor's own change is sent as it is when it fits the server's copy;
// one that does not (a text the server never saw between) is found again by
// comparing the texts, so the copies never part.
TEST(LanguageServer, SendsTheEditorsChangeOnlyWhenItFitsTheServersCopy)
{
    Session s("initialize result {\"capabilities\": {\"textDocumentSync\": 2}}\n");
    s.startAndWait();
    const QUrl url = s.file(u"main.ts"_s);
    s.session.open(url, u"typescript"_s, u"abc\ndef\n"_s);
    s.session.change(url, u"abc\ndeXf\n"_s, TextChange{{6, 0}, u"X"_s});
    s.session.change(url, u"abYc\ndeXf\n"_s, TextChange{{0, 0}, u"Z"_s}); // not what was typed
    s.session.change(url, u"abYc\ndeXf\nmore"_s, TextChange{{3, 0}, u"more"_s}); // not where it went
    ASSERT_TRUE(waitUntil([&] { return changes(s).size() >= 3; }));
    const auto sent = changes(s);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].second,
              parsed(R"({"range": {"start": {"line": 1, "character": 2}, "end": {"line": 1, "character": 2}},
                         "text": "X"})"));
    EXPECT_EQ(sent[1].second,
              parsed(R"({"range": {"start": {"line": 0, "character": 2}, "end": {"line": 0, "character": 2}},
                         "text": "Y"})"));
    EXPECT_EQ(sent[2].second,
              parsed(R"({"range": {"start": {"line": 2, "character": 0}, "end": {"line": 2, "character": 0}},
                         "text": "more"})"));
    EXPECT_EQ(s.session.document(url)->text(), u"abYc\ndeXf\nmore"_s);
    // The line table kept with the document has to equal one built afresh from the text. Later
    // changes turn offsets into lines with it, so a table that had drifted would put them in the
    // wrong place.
    EXPECT_EQ(s.session.document(url)->lines, LSPLineTable::of(u"abYc\ndeXf\nmore"_s));
}

// The server names no kind of change here, and the client sends whole texts, without a range. The
// expected list also shows the rules for repeated calls: closing a closed document sends nothing,
// and opening an open one closes it first, so the server doesn't get two opens in a row.
TEST(LanguageServer, SendsWholeTextsAndSavedTextAsTheServerAsks)
{
    Session s("initialize result {\"capabilities\": {\"textDocumentSync\": {\"save\": {\"includeText\": true}}}}\n");
    s.startAndWait();
    const QUrl url = s.file(u"a.css"_s);
    s.session.open(url, u"css"_s, u"a{}"_s);
    s.session.change(url, u"a{b:c}"_s);
    s.session.save(url);
    s.session.close(url);
    s.session.close(url);
    s.session.open(url, u"css"_s, u"z"_s);
    s.session.open(url, u"css"_s, u"z"_s);
    ASSERT_TRUE(waitUntil([&] { return s.methods().size() >= 9; }));
    EXPECT_EQ(s.methods().mid(2),
              (QStringList{u"textDocument/didOpen"_s, u"textDocument/didChange"_s, u"textDocument/didSave"_s,
                           u"textDocument/didClose"_s, u"textDocument/didOpen"_s, u"textDocument/didClose"_s,
                           u"textDocument/didOpen"_s}));
    EXPECT_EQ(changes(s).first().second, parsed(R"({"text": "a{b:c}"})"));
    EXPECT_EQ(*s.server.received(u"textDocument/didSave"_s).first().find({u"params"_s, u"text"_s}), JSON(u"a{b:c}"_s));
    // Versions start over with each open: the change before the close had raised it, and the new
    // document is at 1 again.
    EXPECT_EQ(*s.server.received(u"textDocument/didOpen"_s).last().find({u"params"_s, u"textDocument"_s, u"version"_s}),
              JSON(1));
}

// A server that takes whole texts gets the latest once changes pause, and
// before anything else the client sends: a question, a save, another
// document. A closed document's held-back text is never sent.
TEST(LanguageServer, SendsWholeTextsAfterAPauseAndBeforeAnythingElse)
{
    Session s("initialize result {\"capabilities\": {\"textDocumentSync\": {\"change\": 1, \"save\": "
              "{\"includeText\": true}}, \"hoverProvider\": true}}\n");
    s.startAndWait();
    const QUrl url = s.file(u"a.css"_s);
    const auto hover = [&](const QUrl& asked) {
        return s.wait<std::optional<QString>>([&](auto done) { return s.session.hover(asked, 0, done); });
    };
    s.session.open(url, u"css"_s, u"a"_s);
    // Three edits become one notification with the last text. It carries version 2, not 4, so
    // versions count what is sent and not what is typed.
    for (const QString& text : {u"a{"_s, u"a{}"_s, u"a{b}"_s})
        s.session.change(url, text);
    ASSERT_TRUE(waitUntil([&] { return !changes(s).isEmpty(); }));
    // The question answered shows the server has seen everything before it.
    hover(url);
    EXPECT_EQ(changes(s), (QList<std::pair<JSON, JSON>>{{JSON(2), parsed(R"({"text": "a{b}"})")}}));

    // From here each edit is followed at once by another call, leaving no pause for the held-back
    // text to go out by itself. The hover sends version 3 first, the save version 4, and opening
    // b.css version 5 of a.css. The text "gone" is still held back at the close and is dropped
    // with the document.
    s.session.change(url, u"a{b:c}"_s);
    hover(url);
    s.session.change(url, u"a{b:d}"_s);
    s.session.save(url);
    s.session.change(url, u"a{}"_s);
    s.session.open(s.file(u"b.css"_s), u"css"_s, u"b{}"_s);
    s.session.change(url, u"gone"_s);
    s.session.close(url);
    // The answer to this hover shows that the server has read everything before it, so a didChange
    // with "gone" would be in the list by now.
    hover(s.file(u"b.css"_s));
    EXPECT_EQ(s.methods().mid(2),
              (QStringList{u"textDocument/didOpen"_s, u"textDocument/didChange"_s, u"textDocument/hover"_s,
                           u"textDocument/didChange"_s, u"textDocument/hover"_s, u"textDocument/didChange"_s,
                           u"textDocument/didSave"_s, u"textDocument/didChange"_s, u"textDocument/didOpen"_s,
                           u"textDocument/didClose"_s, u"textDocument/hover"_s}));
    EXPECT_EQ(changes(s).mid(1), (QList<std::pair<JSON, JSON>>{{JSON(3), parsed(R"({"text": "a{b:c}"})")},
                                                               {JSON(4), parsed(R"({"text": "a{b:d}"})")},
                                                               {JSON(5), parsed(R"({"text": "a{}"})")}}));
    EXPECT_EQ(*s.server.received(u"textDocument/didSave"_s).first().find({u"params"_s, u"text"_s}), JSON(u"a{b:d}"_s));
}

TEST(LanguageServer, MapsPushedDiagnosticsToSortedIssues)
{
    Session s("initialize result {\"capabilities\": {}}\n"
              "textDocument/didOpen send {\"jsonrpc\": \"2.0\", \"method\": \"textDocument/publishDiagnostics\", "
              "\"params\": {\"uri\": \"file:///tmp/x.ts\", \"diagnostics\": ["
              "{\"range\": {\"start\": {\"line\": 4, \"character\": 0}, \"end\": {\"line\": 4, \"character\": 2}}, "
              "\"message\": \"later\", \"severity\": 2},"
              "{\"range\": {\"start\": {\"line\": 0, \"character\": 4}, \"end\": {\"line\": 1, \"character\": 0}}, "
              "\"message\": \"  first\\n\"},"
              "{\"range\": {\"start\": {\"line\": 0, \"character\": 1}, \"end\": {\"line\": 0, \"character\": 1}}, "
              "\"message\": \"hint\", \"severity\": 4},"
              "{\"message\": \"no range\"}]}}\n"
              "textDocument/didClose send {\"jsonrpc\": \"2.0\", \"method\": \"textDocument/publishDiagnostics\", "
              "\"params\": {\"uri\": \"file:///tmp/x.ts\"}}\n");
    s.startAndWait();
    s.session.open(s.file(u"x.ts"_s), u"typescript"_s, u""_s);
    ASSERT_TRUE(waitUntil([&] { return s.deliveries.size() == 1; }));
    // The address is the one the server named, not that of the document opened here, which lies in
    // the server's folder. Reports for files that aren't open are delivered too.
    EXPECT_EQ(s.deliveries[0].first, QUrl(u"file:///tmp/x.ts"_s));
    EXPECT_EQ(s.deliveries[0].second, (QList<SyntaxIssue>{{1, 5, u"first"_s, SyntaxIssue::Severity::error, 2, 1},
                                                          {5, 1, u"later"_s, SyntaxIssue::Severity::warning, 5, 3}}));
    // The report sent on closing has no diagnostics member at all. It is delivered as an empty
    // list, which replaces the earlier findings, rather than being ignored.
    s.session.close(s.file(u"x.ts"_s));
    ASSERT_TRUE(waitUntil([&] { return s.deliveries.size() == 2; }));
    EXPECT_TRUE(s.deliveries[1].second.isEmpty());
}

// A server's lines end at lone carriage returns too, and its columns may fall
// inside a surrogate pair; findings are shown on the editor's line and
// column, a pair's start for a column inside it.
TEST(LanguageServer, ReadsFindingsInTheEditorsLines)
{
    const auto range = [](int line, int character, int endLine, int endCharacter) {
        return JSON::object({{u"start"_s, LSPPosition{line, character}.json()},
                             {u"end"_s, LSPPosition{endLine, endCharacter}.json()}});
    };
    const struct {
        const char* name;
        QString text;
        JSON range;
        SyntaxIssue shown;
    } cases[] = {
        {"inside a surrogate pair", u"let x = \"😀\";\n"_s, range(0, 10, 0, 11),
         {1, 10, u"m"_s, SyntaxIssue::Severity::error, 1, 12}},
        {"after a lone carriage return", u"one;\rtwo;\nthree;\n"_s, range(1, 0, 2, 5),
         {1, 6, u"m"_s, SyntaxIssue::Severity::error, 2, 6}},
        {"past the end of its line", u"ab\r\ncd\n"_s, range(0, 9, 1, 1),
         {1, 3, u"m"_s, SyntaxIssue::Severity::error, 2, 2}},
    };
    for (const auto& each : cases) {
        const JSON diagnostics = JSON::array({JSON::object({{u"range"_s, each.range}, {u"message"_s, u"m"_s}})});
        EXPECT_EQ(LanguageServer::issues(&diagnostics, &each.text).kept, QList<SyntaxIssue>{each.shown}) << each.name;
    }
}

// A server may report a finding per character of a minified file: findings
// of one range are one issue, an error when one of them is, and past the
// limit they are only counted, so what the editor keeps stays bounded.
TEST(LanguageServer, KeepsABoundedListOfFindingsWithEqualRangesMerged)
{
    // Makes a finding one character wide, so two findings share a range exactly when their line
    // and character are equal.
    const auto finding = [](int line, int character, const QString& message, int severity) {
        return JSON::object({{u"range"_s, JSON::object({{u"start"_s, LSPPosition{line, character}.json()},
                                                        {u"end"_s, LSPPosition{line, character + 1}.json()}})},
                             {u"message"_s, message},
                             {u"severity"_s, severity}});
    };
    JSON::Array found;
    const qsizetype past = 7;
    // Filled from the highest column down, so keeping the first ones only works out if the
    // findings are sorted before the limit is applied.
    for (qsizetype i = LanguageServer::issueLimit + past; i > 0; --i)
        found.push_back(finding(0, int(i), u"m"_s, 2));
    // Past the limit, several findings on one range are one more issue.
    for (int again = 0; again < 3; ++again)
        found.push_back(finding(0, int(LanguageServer::issueLimit + past), u"again"_s, 2));
    // Three findings at column 0 become one issue. The repeated message is listed once, the two
    // different ones are joined by a line break, and severity 1 turns the whole issue into an
    // error.
    found.push_back(finding(0, 0, u"unused"_s, 2));
    found.push_back(finding(0, 0, u"unknown"_s, 1));
    found.push_back(finding(0, 0, u"unused"_s, 2));
    const JSON diagnostics(std::move(found));

    const LanguageServer::Issues issues = LanguageServer::issues(&diagnostics);
    ASSERT_EQ(issues.kept.size(), LanguageServer::issueLimit);
    // There are limit + 7 ranges from the loop and one more at column 0; the three repeats add
    // none. With limit of them kept, 8 are left over, which is past + 1.
    EXPECT_EQ(issues.more, past + 1);
    EXPECT_EQ(issues.kept.first(), (SyntaxIssue{1, 1, u"unused\nunknown"_s, SyntaxIssue::Severity::error, 1, 2}));
    EXPECT_EQ(issues.kept[1].column, 2);
    EXPECT_EQ(issues.kept.back().column, int(LanguageServer::issueLimit));
}

// Reports are read on the thread pool, where a long one takes longer than a
// short one: a document's later report stands, however long the earlier one
// takes to read.
TEST(LanguageServer, ADocumentsLaterReportWinsOverAnEarlierOneStillBeingRead)
{
    const QUrl url(u"file:///tmp/x.ts"_s);
    const auto report = [&](qsizetype count) {
        JSON::Array found;
        for (qsizetype i = 0; i < count; ++i)
            found.push_back(JSON::object({{u"range"_s, JSON::object({{u"start"_s, LSPPosition{0, int(i)}.json()},
                                                                     {u"end"_s, LSPPosition{0, int(i) + 1}.json()}})},
                                          {u"message"_s, u"finding %1"_s.arg(i)}}));
        return "textDocument/didOpen send " +
               JSON::object({{u"jsonrpc"_s, u"2.0"_s},
                             {u"method"_s, u"textDocument/publishDiagnostics"_s},
                             {u"params"_s, JSON::object({{u"uri"_s, LanguageServer::uriText(url)},
                                                         {u"diagnostics"_s, JSON(std::move(found))}})}})
                   .encoded() +
               "\n";
    };
    // Both lines answer the same didOpen, so the two reports arrive one after the other: first the
    // one with 200,000 findings, then the one with a single finding, which is read much sooner.
    Session s("initialize result {\"capabilities\": {}}\n" + report(200'000) + report(1));
    s.startAndWait();
    s.session.open(s.file(u"x.ts"_s), u"typescript"_s, u""_s);
    ASSERT_TRUE(waitUntil([&] { return !s.deliveries.isEmpty() && s.deliveries.last().second.size() == 1; }));
    // Everything read on the pool has been handed back by now.
    QThreadPool::globalInstance()->waitForDone();
    // The order matters: first the pool has to be done, then the events it posted have to be
    // handled. Only after both could a late delivery of the long report show up as the last one.
    ASSERT_TRUE(waitForPostedEvents());
    EXPECT_EQ(s.deliveries.last().second.size(), 1);
    EXPECT_EQ(s.deliveries.last().second.first().message, u"finding 0"_s);
}

// A stylesheet has a rule every few lines: the outline keeps the first ones in
// text order and says how many more there were.
TEST(LanguageServer, KeepsTheFirstSymbolsOfALongOutlineAndCountsTheRest)
{
    // One symbol per line, for 7 lines more than the limit. The text opened below has as many
    // lines, so every place the server names exists in it.
    constexpr qsizetype past = 7;
    JSON::Array listed;
    // From the last line up, so that the first kept are the first in the text.
    for (qsizetype line = SymbolOutline::Listed::limit + past - 1; line >= 0; --line)
        listed.push_back(JSON::object({{u"name"_s, u".r%1"_s.arg(line)},
                                       {u"kind"_s, 5},
                                       {u"range"_s, JSON::object({{u"start"_s, LSPPosition{int(line), 0}.json()},
                                                                  {u"end"_s, LSPPosition{int(line), 3}.json()}})}}));
    Session s("initialize result {\"capabilities\": {\"documentSymbolProvider\": true}}\n"
              "textDocument/documentSymbol result " +
              JSON(std::move(listed)).encoded() + "\n");
    s.startAndWait();
    const QUrl url = s.file(u"large.css"_s);
    s.session.open(url, u"css"_s, u".r{}\n"_s.repeated(SymbolOutline::Listed::limit + past));
    const auto symbols = s.wait<SymbolOutline::Listed>([&](auto done) { return s.session.documentSymbols(url, done); });
    ASSERT_EQ(symbols->kept.size(), SymbolOutline::Listed::limit);
    EXPECT_EQ(symbols->more, past);
    EXPECT_EQ(symbols->kept.first().name, u".r0"_s);
    // Lines count from 1 in the outline: the last one kept is at index limit - 1, so its line
    // number equals the limit.
    EXPECT_EQ(symbols->kept.last().line, int(SymbolOutline::Listed::limit));
}

TEST(LanguageServer, PullsDiagnosticsOnceAfterABurstOfChanges)
{
    Session s("initialize result {\"capabilities\": {\"diagnosticProvider\": {}, \"textDocumentSync\": 2}}\n"
              "textDocument/diagnostic result {\"kind\": \"full\", \"items\": [{\"range\": {\"start\": {\"line\": 0, "
              "\"character\": 2}, \"end\": {\"line\": 0, \"character\": 3}}, \"message\": \"x\"}]}\n");
    s.startAndWait();
    const QUrl url = s.file(u"a.ts"_s);
    s.session.open(url, u"typescript"_s, u"a"_s);
    for (const QString& text : {u"ab"_s, u"abc"_s, u"abcd"_s})
        s.session.change(url, text);
    // The open and the three edits lead to one pull. The finding at characters 2 to 3 exists only
    // in the longer texts, and is shown as columns 3 to 4.
    ASSERT_TRUE(waitUntil([&] { return s.deliveries.size() == 1; }));
    EXPECT_EQ(s.deliveries[0].first, url);
    EXPECT_EQ(s.deliveries[0].second, (QList<SyntaxIssue>{{1, 3, u"x"_s, SyntaxIssue::Severity::error, 1, 4}}));
    // A save pulls at once: its answer comes after anything the burst started.
    s.session.save(url);
    ASSERT_TRUE(waitUntil([&] { return s.deliveries.size() == 2; }));
    // One pull for the burst and one for the save. More than two would mean that single edits had
    // asked as well.
    EXPECT_EQ(s.server.received(u"textDocument/diagnostic"_s).size(), 2);
}

TEST(LanguageServer, NeverPullsFromAServerWithoutPulls)
{
    Session s("initialize result {\"capabilities\": {\"hoverProvider\": true}}\n");
    s.session.start();
    // Opened while the session is still starting, when it isn't known yet whether the server
    // offers pulls. Neither this held-back open nor the save may lead to one.
    s.session.open(s.file(u"a.ts"_s), u"typescript"_s, u"a"_s);
    ASSERT_TRUE(waitUntil([&] { return s.session.state().phase == LanguageServer::Phase::running; }));
    // A save would pull at once; two answered requests after it show that
    // the server has seen everything sent before them.
    s.session.save(s.file(u"a.ts"_s));
    for (int round = 0; round < 2; ++round)
        s.wait<std::optional<QString>>([&](auto done) { return s.session.hover(s.file(u"a.ts"_s), 0, done); });
    ASSERT_EQ(s.server.received(u"textDocument/hover"_s).size(), 2);
    EXPECT_TRUE(s.server.received(u"textDocument/diagnostic"_s).isEmpty());
}

// A section is a path into the settings, cut at the dots with empty parts ignored. So
// "css.validate." finds true, ".." names nothing and gives the whole settings like an item without
// a section, and "flag.x" gives null since the number 3 has no members. The answers come in the
// order of the items.
TEST(LanguageServer, AnswersTheServersRequests)
{
    const JSON settings = parsed(R"({"css": {"validate": true}, "flag": 3})");
    Session s("initialize result {\"capabilities\": {\"diagnosticProvider\": true}}\n"
              "initialized send {\"jsonrpc\": \"2.0\", \"id\": 1, \"method\": \"workspace/configuration\", \"params\": "
              "{\"items\": [{\"section\": \"css\"}, {}, {\"section\": \"css.validate.\"}, {\"section\": \"flag.x\"}, "
              "{\"section\": \"..\"}]}}\n"
              "initialized send {\"jsonrpc\": \"2.0\", \"id\": 2, \"method\": \"workspace/workspaceFolders\"}\n"
              "initialized send {\"jsonrpc\": \"2.0\", \"id\": 3, \"method\": \"workspace/diagnostic/refresh\"}\n"
              "initialized send {\"jsonrpc\": \"2.0\", \"id\": 4, \"method\": \"client/registerCapability\"}\n",
              settings);
    s.startAndWait();
    s.session.open(s.file(u"a.css"_s), u"css"_s, u"a{}"_s);
    QHash<qint64, JSON> answers;
    const auto answered = [&] {
        // Called again on each poll, so the table is rebuilt from all messages every time.
        // Messages without a method are the client's answers, stored under the id the server
        // chose.
        answers.clear();
        for (const JSON& message : s.server.received()) {
            if (!message.find(u"method"_s))
                answers.insert(*message.integerAt(u"id"_s), *message.find(u"result"_s));
        }
        return answers.size();
    };
    // The server asks as it is told the client is ready; the client may open
    // and pull before it reads those requests, so the wait is for the answers.
    ASSERT_TRUE(waitUntil([&] {
        return answered() == 4 && !s.server.received(u"textDocument/diagnostic"_s).isEmpty();
    })) << answers.size() << " answers";
    EXPECT_EQ(answers.value(1), JSON::array({*settings.find(u"css"_s), settings, JSON(true), JSON(), settings}));
    EXPECT_EQ(answers.value(2), JSON::array({JSON::object({{u"uri"_s, LanguageServer::uriText(s.session.root())},
                                                           {u"name"_s, QDir(s.server.folder()).dirName()}})}));
    // The default of 0 tells an absent answer from a null one: without it, a request that got no
    // reply would look just like one answered with null.
    EXPECT_TRUE(answers.value(3, JSON(0)).isNull());
    EXPECT_TRUE(answers.value(4, JSON(0)).isNull());
}

// A server's errors and warnings reach the app's log; its informational and
// verbose lines, which a TypeScript server writes by the dozen, do not.
TEST(LanguageServer, LogsOnlyWhatTheServerCallsAnErrorOrAWarning)
{
    const LogLines log;
    // Types 1 and 2 are errors and warnings, 3 and 4 information and plain log lines. The script
    // mixes logMessage with showMessage to show that the type decides for both, and the lines
    // reach the log in the order they came.
    Session s("initialize result {\"capabilities\": {}}\n"
              "initialized send {\"jsonrpc\": \"2.0\", \"method\": \"window/logMessage\", \"params\": "
              "{\"type\": 4, \"message\": \"verbose: {\\\"seq\\\": 1}\"}}\n"
              "initialized send {\"jsonrpc\": \"2.0\", \"method\": \"window/logMessage\", \"params\": "
              "{\"type\": 3, \"message\": \"Using TypeScript 5\"}}\n"
              "initialized send {\"jsonrpc\": \"2.0\", \"method\": \"window/showMessage\", \"params\": "
              "{\"type\": 2, \"message\": \"No tsconfig found\"}}\n"
              "initialized send {\"jsonrpc\": \"2.0\", \"method\": \"window/logMessage\", \"params\": "
              "{\"type\": 1, \"message\": \"Project failed to load\"}}\n"
              "initialized send {\"jsonrpc\": \"2.0\", \"id\": 9, \"method\": \"workspace/workspaceFolders\"}\n");
    s.startAndWait();
    // The answer to the last request is the barrier: every line before it was read.
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::any_of(s.server.received(), [](const JSON& message) {
            return !message.find(u"method"_s) && message.integerAt(u"id"_s) == 9;
        });
    }));
    const QStringList lines = LogLines::lines().filter(u"fake: "_s);
    EXPECT_EQ(lines, (QStringList{u"fake: No tsconfig found"_s, u"fake: Project failed to load"_s}));
}

// What counts as offered differs: an empty object is enough for hover, while a completionProvider
// of true, which has no options to read, leads to no question. A call that isn't offered still
// answers, with an empty list, or with the unchanged item when resolving.
TEST(LanguageServer, AsksOnlyWhatTheServerOffersAboutOpenDocuments)
{
    Session s("initialize result {\"capabilities\": {\"completionProvider\": true, \"signatureHelpProvider\": "
              "{\"triggerCharacters\": [\"(\", 5, \"=>\"], \"retriggerCharacters\": [\",\"]}, \"hoverProvider\": {}}}\n"
              "textDocument/signatureHelp echo\n"
              "textDocument/hover result {\"contents\": {\"kind\": \"plaintext\", \"value\": \"a: number\"}}\n");
    s.startAndWait();
    const QUrl url = s.file(u"a.ts"_s);
    s.session.open(url, u"typescript"_s, u"f(a)\nb"_s);
    const auto completion =
        s.wait<CompletionItem::List>([&](auto done) { return s.session.completion(url, 1, std::nullopt, done); });
    EXPECT_TRUE(completion->items.isEmpty());
    const auto resolved = s.wait<CompletionItem>([&](auto done) {
        return s.session.resolveCompletion(*CompletionItem::from(parsed(R"({"label":"q"})")), done);
    });
    EXPECT_EQ(resolved->label, u"q"_s);
    const auto hover = s.wait<std::optional<QString>>([&](auto done) { return s.session.hover(url, 99, done); });
    EXPECT_EQ(*hover, u"a: number"_s);
    const auto notOpen =
        s.wait<std::optional<QString>>([&](auto done) { return s.session.hover(s.file(u"b.ts"_s), 0, done); });
    EXPECT_EQ(*notOpen, std::nullopt);
    const auto definition = s.wait<QList<LSPLocation>>([&](auto done) { return s.session.definition(url, 0, done); });
    EXPECT_TRUE(definition->isEmpty());
    // The echoed params come back as an answer that is no signature help.
    const auto help = s.wait<std::optional<SignatureHelp>>(
        [&](auto done) { return s.session.signatureHelp(url, 2, std::nullopt, Retrigger::yes, done); });
    EXPECT_EQ(*help, std::nullopt);
    // Entries that aren't strings, like the 5, are skipped, and one of two characters is kept
    // whole. The characters for asking again form a set of their own.
    EXPECT_EQ(s.session.signatureTriggers(), (QSet<QString>{u"("_s, u"=>"_s}));
    EXPECT_EQ(s.session.signatureRetriggers(), (QSet<QString>{u","_s}));
    EXPECT_TRUE(s.session.completionTriggers().isEmpty());

    const QStringList asked = s.methods();
    EXPECT_FALSE(asked.contains(u"textDocument/completion"_s));
    EXPECT_FALSE(asked.contains(u"completionItem/resolve"_s));
    EXPECT_FALSE(asked.contains(u"textDocument/definition"_s));
    const JSON hoverParams = *s.server.received(u"textDocument/hover"_s).first().find(u"params"_s);
    EXPECT_EQ(*hoverParams.find(u"position"_s), parsed(R"({"line": 1, "character": 1})"));
    // Kind 3 stands for a change of content, as no trigger character was passed. With one the
    // context would name it, as the completion test below shows.
    EXPECT_EQ(*s.server.received(u"textDocument/signatureHelp"_s).first().find({u"params"_s, u"context"_s}),
              parsed(R"({"triggerKind": 3, "isRetrigger": true})"));
}

// The completion item has only a label; its edit is put together from the shared editRange and
// that label. Offset 8 is the end of "console.", so the text is inserted right behind the dot.
TEST(LanguageServer, SendsCompletionContextAndCollectsSymbolsInOrder)
{
    Session s("initialize result {\"capabilities\": {\"completionProvider\": {\"triggerCharacters\": [\".\"]}, "
              "\"documentSymbolProvider\": true}}\n"
              "textDocument/completion result {\"isIncomplete\": true, \"items\": [{\"label\": \"log\"}], "
              "\"itemDefaults\": {\"editRange\": {\"start\": {\"line\": 0, \"character\": 8}, \"end\": "
              "{\"line\": 0, \"character\": 8}}}}\n"
              "textDocument/documentSymbol result ["
              "{\"name\": \"Later\", \"kind\": 5, \"range\": {\"start\": {\"line\": 8, \"character\": 0}, \"end\": "
              "{\"line\": 12, \"character\": 1}}, \"selectionRange\": {\"start\": {\"line\": 8, \"character\": 10}, "
              "\"end\": {\"line\": 8, \"character\": 15}}, \"children\": ["
              "{\"name\": \"member\", \"kind\": 22, \"range\": {\"start\": {\"line\": 2, \"character\": 2}, \"end\": "
              "{\"line\": 4, \"character\": 0}}, \"selectionRange\": {\"start\": {\"line\": 2}}}]},"
              "{\"name\": \"early\", \"kind\": 12, \"location\": {\"uri\": \"file:///a\", \"range\": {\"start\": "
              "{\"line\": 2, \"character\": 10}, \"end\": {\"line\": 2, \"character\": 15}}}},"
              "{\"name\": 5}, {\"name\": \"file\", \"kind\": 1}]\n");
    s.startAndWait();
    const QUrl url = s.file(u"a.ts"_s);
    s.session.open(url, u"typescript"_s, u"console.\n"_s + u"  let longer = line;\n"_s.repeated(12));
    const auto list =
        s.wait<CompletionItem::List>([&](auto done) { return s.session.completion(url, 8, u"."_s, done); });
    ASSERT_EQ(list->items.size(), 1);
    EXPECT_TRUE(list->isIncomplete);
    EXPECT_EQ(list->items[0].textEdit, (LSPTextEdit{{{0, 8}, {0, 8}}, u"log"_s}));
    EXPECT_EQ(*s.server.received(u"textDocument/completion"_s).first().find({u"params"_s, u"context"_s}),
              parsed(R"({"triggerKind": 2, "triggerCharacter": "."})"));
    EXPECT_EQ(s.session.completionTriggers(), (QSet<QString>{u"."_s}));

    const auto symbols = s.wait<SymbolOutline::Listed>([&](auto done) { return s.session.documentSymbols(url, done); });
    // Nested and flat symbols end in one list, sorted by line and then by column, so member at
    // column 2 comes before early at column 10 of the same line. The selectionRange of member is
    // incomplete, so its place starts where its range does, and the 6 is the length of its name.
    // The two entries without a range are dropped and aren't counted in more.
    EXPECT_EQ(symbols->kept, (QList<SymbolOutline::Symbol>{
                                 {u"member"_s, SyntaxKind::constant, 3, {2, 6}},
                                 {u"early"_s, SyntaxKind::function, 3, {10, 5}},
                                 {u"Later"_s, SyntaxKind::type, 9, {10, 5}},
                             }));
    EXPECT_EQ(symbols->more, 0);
}

// Symbols and definitions name places in the server's lines: a lone carriage
// return ends one there and not in the editor. A definition in a file the
// server does not have open is read against that file's own text.
TEST(LanguageServer, ReadsSymbolAndDefinitionPlacesInTheEditorsLines)
{
    Session s("initialize result {\"capabilities\": {\"definitionProvider\": true, "
              "\"documentSymbolProvider\": true}}\n"
              "textDocument/documentSymbol result [{\"name\": \"f\", \"kind\": 12, \"range\": {\"start\": "
              "{\"line\": 1, \"character\": 0}, \"end\": {\"line\": 2, \"character\": 1}}, \"selectionRange\": "
              "{\"start\": {\"line\": 1, \"character\": 9}, \"end\": {\"line\": 1, \"character\": 10}}}]\n");
    const QUrl url = s.file(u"a.js"_s);
    const QUrl other = s.file(u"b.js"_s);
    const QString text = u"let one;\rfunction f() {\n}\nf();\n"_s;
    {
        QFile file(other.toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(u"x\r😀 function g() {}\n"_s.toUtf8());
    }
    // The addresses depend on the server's folder, which exists only once the Session is built, so
    // this line is added to the script afterwards and before the start. Both are passed to one arg
    // call, which fills the places in a single pass; a percent sign inside an address isn't taken
    // for another place.
    const QByteArray answer =
        (u"textDocument/definition result [{\"uri\": \"%1\", \"range\": {\"start\": {\"line\": 1, \"character\": "
         u"9}, \"end\": {\"line\": 1, \"character\": 10}}}, {\"uri\": \"%2\", \"range\": {\"start\": {\"line\": "
         u"1, \"character\": 12}, \"end\": {\"line\": 1, \"character\": 13}}}, {\"uri\": \"%2\", \"range\": "
         u"{\"start\": {\"line\": 0, \"character\": 0}, \"end\": {\"line\": 1, \"character\": 1}}}]\n"_s)
            .arg(LanguageServer::uriText(url), LanguageServer::uriText(other))
            .toUtf8();
    QFile script(s.server.folder() + u"/script"_s);
    ASSERT_TRUE(script.open(QIODevice::Append));
    script.write(answer);
    script.close();
    s.startAndWait();
    s.session.open(url, u"javascript"_s, text);

    const auto symbols = s.wait<SymbolOutline::Listed>([&](auto done) { return s.session.documentSymbols(url, done); });
    EXPECT_EQ(symbols->kept, (QList<SymbolOutline::Symbol>{{u"f"_s, SyntaxKind::function, 1, {18, 1}}}));

    const auto places = s.wait<QList<LSPLocation>>([&](auto done) { return s.session.definition(url, 0, done); });
    ASSERT_EQ(places->size(), 3);
    EXPECT_EQ(places->at(0).place, (LSPPlaces::Stretch{1, {18, 1}}));
    EXPECT_EQ(places->at(1).place, (LSPPlaces::Stretch{1, {14, 1}}));
    // Over two of the server's lines, but one of the editor's.
    EXPECT_EQ(places->at(2).place, (LSPPlaces::Stretch{1, {0, 2}}));
}

// A file named by the server is read only when it is a regular file: a pipe
// with no writer would keep the answer from ever coming.
TEST(LanguageServer, ADefinitionInAPipeComesBackWithoutWaitingOnIt)
{
    Session s("initialize result {\"capabilities\": {\"definitionProvider\": true}}\n");
    const QUrl url = s.file(u"a.js"_s);
    const QUrl pipe = s.file(u"pipe.js"_s);
    ASSERT_TRUE(OddFiles::fifo(pipe.toLocalFile()));
    QFile script(s.server.folder() + u"/script"_s);
    ASSERT_TRUE(script.open(QIODevice::Append));
    script.write((u"textDocument/definition result [{\"uri\": \"%1\", \"range\": {\"start\": {\"line\": 0, "
                  u"\"character\": 0}, \"end\": {\"line\": 0, \"character\": 1}}}]\n"_s)
                     .arg(LanguageServer::uriText(pipe))
                     .toUtf8());
    script.close();
    s.startAndWait();
    s.session.open(url, u"javascript"_s, u"f();\n"_s);

    const auto places = s.wait<QList<LSPLocation>>([&](auto done) { return s.session.definition(url, 0, done); });
    // The place is still reported although the file's text can't be used to convert it, so the
    // definition isn't lost. Only the address is checked, not the line or column.
    ASSERT_EQ(places->size(), 1);
    EXPECT_EQ(places->at(0).url, pipe);
}

TEST(LanguageServer, CancelsARequestOnTheServer)
{
    Session s("initialize result {\"capabilities\": {\"hoverProvider\": true}}\ntextDocument/hover silent\n");
    s.startAndWait();
    const QUrl url = s.file(u"a.ts"_s);
    s.session.open(url, u"typescript"_s, u"x"_s);
    std::optional<LSPResult<std::optional<QString>>> result;
    const LSPRequest request = s.session.hover(url, 0, [&](auto answer) { result = answer; });
    // The cancel has to come after the server has the request, since the test is about telling the
    // server, not about dropping a question before it is sent.
    ASSERT_TRUE(waitUntil([&] { return !s.server.received(u"textDocument/hover"_s).isEmpty(); }));
    request.cancel();
    // Read right after cancel without waiting: the caller gets its answer at once, while the
    // notice to the server is waited for below.
    EXPECT_EQ(result, std::unexpected(LSPFailure::cancelled()));
    ASSERT_TRUE(waitUntil([&] { return !s.server.received(u"$/cancelRequest"_s).isEmpty(); }));
    EXPECT_EQ(s.server.received(u"$/cancelRequest"_s).size(), 1);
}

// The server leaves shutdown unanswered, and still exit is sent, the callback runs and the
// connection ends. The stop has no reason in the state, which sets a wanted end apart from a crash
// or a failed start.
TEST(LanguageServer, ShutsDownPolitelyEvenWhenTheServerIgnoresIt)
{
    Session s("initialize result {}\nshutdown silent\n");
    s.startAndWait();
    bool done = false;
    LanguageServer::shutdown(s.session.connection(), [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(s.methods().mid(2), (QStringList{u"shutdown"_s, u"exit"_s}));
    EXPECT_TRUE(s.session.connection()->hasEnded());
    EXPECT_EQ(s.session.state(), (LanguageServer::State{LanguageServer::Phase::stopped, std::nullopt}));
}

} // namespace
