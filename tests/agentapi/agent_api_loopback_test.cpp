/*
 * Runs the agent API behind a listening LocalAPIServer and talks to it over a TCP socket, so that
 * the handler, the HTTP parsing and the written reply are checked together. The fixture opens a
 * store in a temporary folder, hands the context and the change log to the handler, and starts the
 * server. exchange then makes one connection per request with the server's own token and returns
 * the status line and the body. Tests also write to or read from the same context directly, to set
 * up rows or to see what a request left behind.
 */
#include "agentapi/agent_api.h"
#include "agentapi/agent_changes.h"
#include "agentapi/local_api_server.h"
#include "agentapi/project_list_cache.h"
#include "model/bench_fixture.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/task_attachments.h"
#include "model/task_file.h"
#include "support/scoped_home.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// The router behind the real listener, over a bench store in a file.
class LoopbackTest : public testing::Test {
protected:
    // The handler works on the fixture's own context and change log through pointers, so a test
    // sees at once what a request stored.
    LoopbackTest()
    {
        AgentAPI services;
        services.context = context.get();
        services.changes = &changes;
        server = std::make_unique<LocalAPIServer>(AgentAPI::requestHandler(services));
        server->start();
    }

    // The reply's body after the status line and headers.
    std::pair<QByteArray, QByteArray> exchange(const QByteArray& method, const QByteArray& path,
                                               const QByteArray& body = {}, const QByteArray& extra = {})
    {
        // A new socket for each call, because the end of the connection is what marks the end of
        // the reply. Text in extra goes between the headers as it stands, so it must consist of
        // whole header lines, each ending in \r\n.
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server->endpoint()->port);
        EXPECT_TRUE(client.waitForConnected(3000));
        client.write(method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                     server->token().toUtf8() + "\r\n" + extra + "Content-Length: " + QByteArray::number(body.size()) +
                     "\r\n\r\n" + body);
        QByteArray received;
        // Waits for the server to close the connection and doesn't look at the reply's
        // Content-Length. A reply that is left open fails here after five seconds.
        EXPECT_TRUE(waitUntil(
            [&] {
                received += client.readAll();
                return client.state() == QAbstractSocket::UnconnectedState;
            },
            std::chrono::seconds(5)));
        // Picks up bytes that came in between the last read and the check of the state.
        received += client.readAll();
        // The first blank line parts headers from body. Without one the body is returned empty,
        // while the status line is still whatever came first.
        const qsizetype split = received.indexOf("\r\n\r\n");
        return {received.left(received.indexOf("\r\n")), split < 0 ? QByteArray() : received.mid(split + 4)};
    }

    // The order of these members matters. folder must exist before context opens its file there,
    // and server comes last so that it is destroyed first, before the context and changes its
    // handler points to.
    ScopedHome home;
    QTemporaryDir folder;
    std::unique_ptr<ModelContext> context = openBench(folder.filePath(QStringLiteral("bench.sqlite")));
    AgentChanges changes;
    std::unique_ptr<LocalAPIServer> server;
};

TEST_F(LoopbackTest, CreatesListsAndUndoesOverTheWire)
{
    // The change is made under the same client name that asks for the undo below.
    const auto [created, project] =
        exchange("POST", "/v1/projects", R"({"name":"Site"})", "X-Tavrin-Client: claude\r\n");
    EXPECT_EQ(created, QByteArray("HTTP/1.1 201 Created"));
    EXPECT_EQ(QJsonDocument::fromJson(project)[QStringLiteral("name")].toString(), QStringLiteral("Site"));

    const auto [listed, projects] = exchange("GET", "/v1/projects");
    EXPECT_EQ(listed, QByteArray("HTTP/1.1 200 OK"));
    EXPECT_EQ(QJsonDocument::fromJson(projects).array().size(), 1);

    // The header's name is matched in any spelling.
    const auto [undone, summary] = exchange("POST", "/v1/undo", {}, "x-tavrin-client: claude\r\n");
    EXPECT_EQ(undone, QByteArray("HTTP/1.1 200 OK"));
    EXPECT_EQ(summary, QByteArray("{\"undone\":\"added the project \xE2\x80\x9CSite\xE2\x80\x9D\"}"));
    EXPECT_TRUE(context->fetch<Project>()->isEmpty());

    // A known path with a method it doesn't take gets 404. The reply repeats the path together
    // with its query, with the slashes escaped as JSON allows.
    const auto [missing, reply] = exchange("DELETE", "/v1/projects?x=1");
    EXPECT_EQ(missing, QByteArray("HTTP/1.1 404 Not Found"));
    EXPECT_EQ(reply, QByteArray(R"({"error":"No route for DELETE \/v1\/projects?x=1."})"));
}

TEST_F(LoopbackTest, BodiesThatAreNotStrictJSONStoreNothing)
{
    // Three ways to be invalid: a raw zero byte inside a string, an escaped high surrogate with no
    // partner, and the overlong bytes C0 AF, which aren't UTF-8. The first needs its length of 14
    // spelled out, or the array would end at the zero byte.
    const QList<QByteArray> bodies{QByteArray("{\"name\":\"a\0b\"}", 14), R"({"name":"\ud800x"})",
                                   "{\"name\":\"\xC0\xAF\"}"};
    for (const QByteArray& body : bodies) {
        const auto [status, reply] = exchange("POST", "/v1/projects", body);
        // A failure prints the body as hex, since these bytes wouldn't show as text.
        EXPECT_EQ(status, QByteArray("HTTP/1.1 400 Bad Request")) << body.toHex().constData();
        EXPECT_EQ(reply, QByteArray(R"({"error":"The body must be JSON in UTF-8."})"));
    }
    EXPECT_TRUE(context->fetch<Project>()->isEmpty());
}

// The file is read on the pool; the server sends that reply when it comes.
TEST_F(LoopbackTest, AnAttachmentReadLaterStillGoesOutWhole)
{
    Project* project =
        context->insert(ModelObject::make<Project>(QStringLiteral("Kiln"), nullptr, Stage::building, QString(),
                                                   QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    auto task = ModelObject::make<ProjectTask>(QStringLiteral("Read me"), QString(), TaskColumn::todo, Priority::medium,
                                               NextKind::doIt, std::nullopt, QDateTime::currentDateTimeUtc(), 1);
    // The task isn't inserted by itself; joining a project that is in the context is enough for
    // the request below to find it.
    task->setProject(project);
    auto* file = context->insert(ModelObject::make<TaskFile>(task->id(), QStringLiteral("long.txt"), 600'000, QString(),
                                                             QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(context->save().has_value());
    // The row alone puts nothing on disk, so the folder and the file are made by hand at the path
    // the row gives.
    QDir().mkpath(QFileInfo(TaskAttachments::path(*file)).path());
    QFile copy(TaskAttachments::path(*file));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(QByteArray(600'000, 'z'));
    copy.close();

    // The request names just the task, by title, in another case and with an encoded blank.
    const auto [status, reply] = exchange("GET", "/v1/tasks/attachment?task=read%20ME");
    EXPECT_EQ(status, QByteArray("HTTP/1.1 200 OK"));
    const QJsonObject record = QJsonDocument::fromJson(reply).object();
    // The text is cut at 200,000 characters of the 600,000 stored, and the truncated flag says so.
    EXPECT_EQ(record[QStringLiteral("text")].toString(), QString(200'000, u'z'));
    EXPECT_EQ(record[QStringLiteral("truncated")], QJsonValue(true));
}

// A project list written in slices goes out once it is whole.
TEST_F(LoopbackTest, AListWrittenInSlicesGoesOutWhole)
{
    for (const char* name : {"Kiln", "Loom", "Forge"})
        context->insert(ModelObject::make<Project>(QString::fromLatin1(name), nullptr, Stage::building, QString(),
                                                   QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    ASSERT_TRUE(context->save().has_value());
    // With no time budget and a least of 1, a list of three projects is meant to take more than
    // one slice.
    ProjectListCache sliced(*context, nullptr, {.budget = std::chrono::milliseconds(0), .least = 1});
    server->stop();
    // This handler refers to a local of the test, so no request may reach the server once the test
    // body has ended. exchange asks server for its port and token on each call and so follows the
    // swap.
    server = std::make_unique<LocalAPIServer>([this, &sliced](const HTTPRequest& request) {
        AgentAPI api{.context = context.get(), .changes = &changes, .projectList = &sliced};
        return api.handle(request);
    });
    server->start();

    const auto [status, reply] = exchange("GET", "/v1/projects");
    EXPECT_EQ(status, QByteArray("HTTP/1.1 200 OK"));
    QStringList names;
    for (const QJsonValue project : QJsonDocument::fromJson(reply).array())
        names << project[QStringLiteral("name")].toString();
    // The projects were added as Kiln, Loom, Forge; slicing must not disturb the order by name.
    EXPECT_EQ(names, QStringList({QStringLiteral("Forge"), QStringLiteral("Kiln"), QStringLiteral("Loom")}));
}

} // namespace
