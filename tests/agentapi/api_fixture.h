#pragma once

#include "agentapi/agent_api.h"
#include "agentapi/agent_changes.h"
#include "agentapi/project_list_cache.h"
#include "agentapi/write_limiter.h"
#include "model/bench_fixture.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "support/local_time.h"
#include "support/store_fault.h"
#include "support/wait_until.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>

#include <optional>

#include <gtest/gtest.h>

// A bench (in memory unless a test names a file) with the stack caches beside it, behind the router with its kept
// project list, in Berlin, at a fixed moment that the tests move by hand.
class ApiFixture : public testing::Test {
protected:
    ApiFixture() = default;
    // The bench kept in the store file at `storePath` instead, as the app keeps it.
    explicit ApiFixture(const QString& storePath) : context(openBenchWithCaches(storePath)) {}

    AgentAPI api()
    {
        AgentAPI made;
        made.context = context.get();
        made.limiter = &limiter;
        made.projectList = &projectList;
        made.changes = withLog ? &changes : nullptr;
        made.now = now;
        made.calendar = calendar;
        return made;
    }

    HTTPResponse send(const QString& method, const QString& path, const QByteArray& body = {},
                      const QString& client = {})
    {
        HTTPRequest request;
        request.method = method;
        request.path = path;
        request.body = body;
        if (!client.isNull())
            request.headers.insert(QStringLiteral("x-tavrin-client"), client);
        return settled(api().handle(request));
    }

    // The reply as the client gets it: one the interface thread makes in
    // slices once it is whole.
    static HTTPResponse settled(HTTPResponse response)
    {
        if (!response.awaited)
            return response;
        QObject receiver;
        std::optional<HTTPResponse> given;
        response.awaited(&receiver, [&given](const HTTPResponse& reply) { given = reply; });
        EXPECT_TRUE(waitUntil([&given] { return given.has_value(); }));
        return given.value_or(HTTPResponse::error(QStringLiteral("No reply."), 500));
    }

    static QJsonValue json(const HTTPResponse& response)
    {
        const QJsonDocument document = QJsonDocument::fromJson(response.body);
        return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
    static QString error(const HTTPResponse& response) { return json(response)[QStringLiteral("error")].toString(); }

    Project* addProject(const QString& name, Stage stage = Stage::building, Category* category = nullptr)
    {
        return context->insert(
            ModelObject::make<Project>(name, category, stage, QString(), now.addDays(-30), std::nullopt, QString()));
    }
    ProjectTask* addTask(Project& project, const QString& title, TaskColumn column = TaskColumn::todo,
                         std::optional<double> sortIndex = std::nullopt)
    {
        auto task =
            ModelObject::make<ProjectTask>(title, QString(), column, Priority::medium, NextKind::doIt, std::nullopt,
                                           now.addDays(-1), sortIndex.value_or(project.nextSortIndex(column)));
        task->setProject(&project);
        return task.get();
    }
    Category* addCategory(const QString& name, int sortIndex)
    {
        return context->insert(ModelObject::make<Category>(name, 0, sortIndex, Category::GitHubLinks::no));
    }
    void plan(ProjectTask& task, const QDateTime& day, double index)
    {
        auto planned = ModelObject::make<PlannedDay>(day, calendar, index);
        planned->setTask(&task);
        context->insert(planned);
    }

    template <class T> QList<T*> all() const { return context->fetch<T>().value_or(QList<T*>{}); }

    // Watches the bench's store from its opening, so a test can make it refuse writes.
    StoreFault storeFault{QString()};
    std::unique_ptr<ModelContext> context = openBenchWithCaches();
    ProjectListCache projectList{*context};
    QDateTime now = localTime(zones::berlin, 2025, 6, 10, 9, 30).toUTC();
    Calendar calendar{QString::fromLatin1(zones::berlin), QStringLiteral("en_US")};
    WriteLimiter limiter;
    bool withLog = true;
    AgentChanges changes{[this] { return now; }};
};
