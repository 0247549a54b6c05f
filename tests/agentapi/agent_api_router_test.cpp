/*
 * Sends requests through the router and compares the status, and often the exact body, of what
 * comes back, along with what is left in the bench. send() builds a new AgentAPI for each request,
 * so what carries over between requests sits in the fixture: the model context, the write limiter,
 * the change log and the clock. The tests of a failing store save a good state first, then make
 * the store refuse writes and look at both the reply and the data. Tests that need an AgentAPI set
 * up differently build their requests by hand.
 */
#include "api_fixture.h"

#include "support/case_name.h"

#include <QTemporaryDir>

namespace {

class RouterTest : public ApiFixture {};

struct PathCase {
    std::string name;
    QString method;
    QString path;
    int status;
    QByteArray body;
};

class RouterPaths : public RouterTest, public testing::WithParamInterface<PathCase> {};

TEST_P(RouterPaths, AnswersWithTheExactReply)
{
    const PathCase& row = GetParam();
    const HTTPResponse reply = send(row.method, row.path);
    EXPECT_EQ(reply.status, row.status);
    // Compared byte for byte, so spacing and escaping count, not only the JSON value.
    EXPECT_EQ(reply.body, row.body);
}

// The backslash stays in a raw string, so the reply must carry the slash as \/. The rows whose
// first path segment isn't exactly v1 share this body.
const QByteArray unknown = R"({"error":"Unknown path. Routes live under \/v1."})";

// The rows mark where matching stops. /v1 alone gets past the prefix check and is refused by the
// route lookup, which names the method, while /V1 fails the prefix check. Empty segments are
// dropped, so //v1//projects lists the projects, of which a new fixture has none. A query doesn't
// affect the match but is repeated in the error. An empty from is an error rather than a missing
// value, and 2025-02-30 has the right shape but is no date.
INSTANTIATE_TEST_SUITE_P(Dispatch, RouterPaths,
                         testing::Values(PathCase{"Root", "GET", "/", 404, unknown},
                                         PathCase{"NotUnderV1", "GET", "/api/projects", 404, unknown},
                                         PathCase{"UpperCaseV1", "GET", "/V1/projects", 404, unknown},
                                         PathCase{"OtherVersion", "GET", "/v2/projects", 404, unknown},
                                         PathCase{"V1Alone", "GET", "/v1", 404,
                                                  R"({"error":"No route for GET \/v1."})"},
                                         PathCase{"TrailingSlash", "GET", "/v1/projects/", 200, "[]"},
                                         PathCase{"DoubledSlashes", "GET", "//v1//projects", 200, "[]"},
                                         PathCase{"WithQuery", "GET", "/v1/projects?x=1", 200, "[]"},
                                         PathCase{"LowerCaseMethod", "get", "/v1/projects", 404,
                                                  R"({"error":"No route for get \/v1\/projects."})"},
                                         PathCase{"UnknownMethodKeepsQuery", "DELETE", "/v1/tasks/42?x=1", 404,
                                                  R"({"error":"No route for DELETE \/v1\/tasks\/42?x=1."})"},
                                         PathCase{"PostUnderAProject", "POST", "/v1/projects/abc/tasks", 404,
                                                  R"({"error":"No route for POST \/v1\/projects\/abc\/tasks."})"},
                                         PathCase{"TasksOfNoProject", "GET", "/v1/projects/not-an-id/tasks", 404,
                                                  R"({"error":"No project with that id."})"},
                                         PathCase{"EmptyWeekStart", "GET", "/v1/week?from=", 400,
                                                  R"({"error":"from must be YYYY-MM-DD, today or tomorrow."})"},
                                         PathCase{"WeekStartOutsideTheCalendar", "GET", "/v1/week?from=2025-02-30", 400,
                                                  R"({"error":"from must be YYYY-MM-DD, today or tomorrow."})"},
                                         PathCase{"UndoWithNothingDone", "POST", "/v1/undo", 404,
                                                  R"({"error":"Nothing of yours to undo since Tavrin started."})"}),
                         CaseName());

TEST_F(RouterTest, ClientNameIsTrimmedCutToSixtyCharactersOrAgent)
{
    // A null string sends no header at all, which keeps the missing header apart from the blank
    // one tested after it.
    const auto clientOf = [](const QString& value) {
        HTTPRequest request;
        if (!value.isNull())
            request.headers.insert(QStringLiteral("x-tavrin-client"), value);
        return AgentAPI::client(request);
    };
    EXPECT_EQ(clientOf(QString()), QStringLiteral("agent"));
    EXPECT_EQ(clientOf(QStringLiteral(" \t ")), QStringLiteral("agent"));
    EXPECT_EQ(clientOf(QStringLiteral("\tclaude ")), QStringLiteral("claude"));
    EXPECT_EQ(clientOf(QString(70, u'x')), QString(60, u'x'));
    // An accented letter written with a combining mark is one character.
    QString accented;
    for (int i = 0; i < 61; ++i)
        accented += QStringLiteral("e\u0301");
    // 61 letters of two UTF-16 units each make 122 units. Sixty characters are 120 of them, so a
    // cut at 60 units would keep only 30 letters and fail here.
    EXPECT_EQ(clientOf(accented), accented.left(120));
}

TEST_F(RouterTest, SizeCheckCountsUtf8Bytes)
{
    // 16384 bytes is exactly 16 KB and still passes. The absent text in front of it is skipped, so
    // callers can hand over optional fields as they are.
    EXPECT_FALSE(AgentAPI::oversizedText({std::nullopt, QString(16384, u'a')}));
    const std::optional<HTTPResponse> over = AgentAPI::oversizedText({QString(16385, u'a')});
    ASSERT_TRUE(over);
    EXPECT_EQ(over->status, 413);
    EXPECT_EQ(error(*over),
              QStringLiteral("Notes and details are capped at 16 KB. Put the long part in a file and link to it."));
    // 6000 characters, 18000 bytes.
    EXPECT_TRUE(AgentAPI::oversizedText({QString(6000, QChar(0x20AC))}));
}

TEST_F(RouterTest, SharedRepliesCarryTheirStatusAndText)
{
    EXPECT_EQ(AgentAPI::noClock().status, 503);
    EXPECT_EQ(AgentAPI::noClock().body, QByteArray(R"({"error":"The clock isn't available."})"));
    EXPECT_EQ(AgentAPI::badColumn().status, 400);
    EXPECT_EQ(AgentAPI::badColumn().body,
              QByteArray(R"({"error":"Column must be one of todo, doing, review, done."})"));
}

TEST(WriteLimiter, AllowsThirtyWithinAnySixtySeconds)
{
    WriteLimiter limiter;
    const QDateTime start = QDateTime(QDate(2025, 6, 1), QTime(12, 0), QTimeZone::utc());
    // Fills the window with entries at 0 s to 29 s, so at 59 s all thirty are still inside it.
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(limiter.allow(start.addSecs(i)));
    EXPECT_FALSE(limiter.allow(start.addSecs(59)));
    // The first is exactly 60 seconds old: it still counts.
    EXPECT_FALSE(limiter.allow(start.addSecs(60)));
    EXPECT_EQ(limiter.recent().size(), 30);
    // A refusal is not recorded, so the next one passes once the oldest is out.
    EXPECT_TRUE(limiter.allow(start.addMSecs(60'001)));
    // The entry from 0 s left the window and the one at 60.001 s took its place. The next oldest,
    // from 1 s, is only 59.002 s old, so the window is full again.
    EXPECT_FALSE(limiter.allow(start.addMSecs(60'002)));
}

// The clock stands still until the end, so every creation here falls on the same moment. 29 tasks
// and one unreadable body make thirty, and the next creation is over the limit whoever sends it.
TEST_F(RouterTest, ThirtyFirstCreationOfAnyClientIsRefusedBeforeItsChecks)
{
    Project* site = addProject(QStringLiteral("Site"));
    // Three client names take turns, which shows that the limit is shared and not kept for each
    // client.
    for (int i = 0; i < 29; ++i) {
        const QString client = QStringLiteral("client %1").arg(i % 3);
        ASSERT_EQ(
            send("POST", "/v1/tasks", R"({"project":"Site","title":"T)" + QByteArray::number(i) + "\"}", client).status,
            201);
    }
    // A body that cannot be read still uses up one creation.
    EXPECT_EQ(send("POST", "/v1/tasks", "not json").status, 400);
    // Other writes are not counted.
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(send("POST", "/v1/tasks/update", "{}").status, 429);

    // The body is valid and the client is new, so only the shared count can be the reason for the
    // refusal.
    const HTTPResponse refused = send("POST", "/v1/projects", R"({"name":"Another"})", QStringLiteral("someone else"));
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(error(refused), QStringLiteral("Too many new projects, tasks and time entries in the last minute. "
                                             "Wait, then add what is left."));
    EXPECT_EQ(send("POST", "/v1/time", "{}").status, 429);
    // Only Site is there: the refused project left nothing behind.
    EXPECT_EQ(all<Project>().size(), 1);
    EXPECT_EQ(site->liveTasks().size(), 29);

    // An entry exactly 60 seconds old still counts, so the clock has to go past that for the slots
    // to come free.
    now = now.addSecs(61);
    EXPECT_EQ(send("POST", "/v1/projects", R"({"name":"Another"})").status, 201);
}

TEST_F(RouterTest, RequestHandlerKeepsOneLimiterAcrossRequests)
{
    // No limiter is handed over, so the count has to live in what requestHandler returns. One made
    // anew for each request would answer the 31st with 400 again.
    AgentAPI services;
    services.context = context.get();
    const auto handler = AgentAPI::requestHandler(services);
    HTTPRequest request;
    request.method = QStringLiteral("POST");
    request.path = QStringLiteral("/v1/projects");
    request.body = "{}";
    // A body without a name is refused with 400 but still takes a slot, as the unreadable one does
    // in the test above.
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(handler(request).status, 400);
    EXPECT_EQ(handler(request).status, 429);
}

// A creation the store refused did not happen, so it takes no slot of the limit.
TEST_F(RouterTest, CreationsTheStoreRefusedLeaveTheLimitUntouched)
{
    addProject(QStringLiteral("Site"));
    // Site has to be in the store before writes fail, so that the creation of the task is the only
    // thing left to refuse.
    ASSERT_TRUE(context->save());
    storeFault.setReadOnly(true);
    // As many tries as the limit allows. If a refused one took a slot, the creation after the
    // store recovers would get 429 instead of 201.
    for (int i = 0; i < WriteLimiter::perMinute; ++i)
        ASSERT_EQ(send("POST", "/v1/tasks", R"({"project":"Site","title":"T"})").status, 503);
    EXPECT_TRUE(limiter.recent().isEmpty());
    storeFault.setReadOnly(false);
    EXPECT_EQ(send("POST", "/v1/tasks", R"({"project":"Site","title":"T"})").status, 201);
    EXPECT_EQ(limiter.recent().size(), 1);
}

// An edit of the window that the store could not keep stays pending: a write
// of an agent neither takes it back nor goes through before it is saved.
TEST_F(RouterTest, AnEditTheStoreCouldNotKeepIsSavedBeforeAnAgentsWrite)
{
    Project* site = addProject(QStringLiteral("Site"));
    ASSERT_TRUE(context->save());
    storeFault.setReadOnly(true);
    site->setName(QStringLiteral("Site two"));
    // The failed save must leave the new name pending in the context, which is the state the
    // agent's request then meets.
    ASSERT_FALSE(saveBench(*context, now));

    const HTTPResponse refused = send("POST", "/v1/projects", R"({"name":"Mill"})");
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(site->name(), QStringLiteral("Site two"));
    // Taking back the agent's project must not roll back the whole context, or the new name would
    // be lost with it.
    EXPECT_TRUE(context->hasChanges());
    EXPECT_EQ(all<Project>().size(), 1);

    storeFault.setReadOnly(false);
    // One request now stores both the waiting name and the new project, so nothing is pending
    // afterwards.
    EXPECT_EQ(send("POST", "/v1/projects", R"({"name":"Mill"})").status, 201);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(all<Project>().size(), 2);
}

// On a full disk, every creation that was answered 201 is there after a
// restart and none that was refused is.
TEST_F(RouterTest, EveryAcknowledgedCreationOnAFullDiskSurvivesARestart)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.store"));
    context = openBench(path);
    addProject(QStringLiteral("Site"));
    ASSERT_TRUE(context->save());
    // Comes after Site is saved: the tasks need a project that is already in the file.
    storeFault.fillDisk();

    QStringList acknowledged, refused;
    for (int i = 0; i < 20; ++i) {
        const QString title = QStringLiteral("Task %1").arg(i);
        // Every other one carries a note that needs pages of its own.
        const QString note = i % 2 ? QString(16'000, QLatin1Char('n')) : QString();
        // A note of 16,000 bytes stays below the 16,384 of the size check, so a refusal here comes
        // from the store and not from a 413.
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("project"), QStringLiteral("Site")},
                                                          {QStringLiteral("title"), title},
                                                          {QStringLiteral("note"), note}})
                                    .toJson(QJsonDocument::Compact);
        const HTTPResponse response = send("POST", "/v1/tasks", body);
        // Twenty creations stay under the write limit, so a 429 would be as wrong here as any
        // other status.
        ASSERT_TRUE(response.status == 201 || response.status == 503) << response.body.constData();
        (response.status == 201 ? acknowledged : refused) << title;
    }
    // Without at least one refusal the disk never ran full and the comparison below would prove
    // nothing.
    ASSERT_FALSE(refused.isEmpty());
    EXPECT_TRUE(error(send("POST", "/v1/projects",
                           QByteArray(R"({"name":"Mill","detail":")") + QByteArray(16'000, 'd') + "\"}"))
                    .contains(StoreError(StoreError::Kind::full, QString()).message()));

    // Closes the first context before the file is opened again, so the tasks are read from the
    // file and not from objects still in memory.
    context.reset();
    auto reopened = openBench(path);
    QStringList stored;
    const QList<ProjectTask*> tasks = reopened->fetch<ProjectTask>().value();
    for (const ProjectTask* task : tasks)
        stored << task->title();
    // The fetch asks for no order, so both lists are sorted. Comparing lists rather than sets also
    // catches a task stored twice.
    stored.sort();
    acknowledged.sort();
    EXPECT_EQ(stored, acknowledged);
}

} // namespace

namespace {

TEST_F(RouterTest, HandInsGoToTheBenchsHandInWithTheCallersNameOutsideTheWriteLimit)
{
    // api() sets no handIn, which stands for a bench that takes none.
    EXPECT_EQ(send("POST", "/v1/handins", R"({"branch": "b"})").status, 503);
    EXPECT_EQ(error(send("POST", "/v1/handins", "{}")),
              QStringLiteral("This bench takes no hand-ins. Tell the person the work is on its branch."));

    QList<std::pair<QByteArray, QString>> handed;
    AgentAPI made = api();
    // The callback gets the request as it came and the client name already worked out from the
    // header. It writes to handed by reference, so that list has to outlive made.
    made.handIn = [&handed](const AgentAPI::Call& call) {
        handed.append({call.request.body, call.client});
        return HTTPResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Handed in.")}}, 202);
    };
    // send() would build an AgentAPI without the callback, so the request is made by hand and goes
    // to made directly.
    HTTPRequest request;
    request.method = QStringLiteral("POST");
    request.path = QStringLiteral("/v1/handins");
    request.body = R"({"branch": "b"})";
    request.headers.insert(QStringLiteral("x-tavrin-client"), QStringLiteral("codex"));
    // More than the write limit allows in a minute: none is refused.
    for (int n = 0; n < 40; ++n)
        ASSERT_EQ(made.handle(request).status, 202);
    ASSERT_EQ(handed.size(), 40);
    EXPECT_EQ(handed.front(), std::pair(QByteArray(R"({"branch": "b"})"), QStringLiteral("codex")));
    // The path alone isn't enough to reach the callback: with another method there is no route.
    request.method = QStringLiteral("GET");
    EXPECT_EQ(made.handle(request).status, 404);
}

} // namespace
