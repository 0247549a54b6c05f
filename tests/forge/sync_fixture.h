#pragma once

#include "forge/pull_request.h"
#include "model/bench_schema.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "platform/store/model_context.h"

#include <gtest/gtest.h>

#include <memory>

// A bench store in memory for the sync's tests.
inline std::unique_ptr<ModelContext> syncBench()
{
    auto context = ModelContext::open({StoreConfiguration{QStringLiteral("bench"), QString(), benchSchema()}});
    EXPECT_TRUE(context.has_value()) << (context ? "" : qPrintable(context.error().message()));
    return context ? std::move(*context) : nullptr;
}

// A project in the store, linked to owner/repo on the provider named by
// `providerRaw` unless `owner` is empty.
inline Project* syncProject(ModelContext& context, const QString& owner = QStringLiteral("acme"),
                            const QString& repo = QStringLiteral("site"),
                            const QString& providerRaw = QStringLiteral("github"))
{
    Project* project =
        context.insert(ModelObject::make<Project>(owner + u'/' + repo, nullptr, Stage::idea, QString(),
                                                  QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    if (!owner.isEmpty()) {
        auto remote = ModelObject::make<RemoteSource>(owner, repo, QString(), Provider::github);
        remote->setProviderRaw(providerRaw);
        remote->setProject(project);
    }
    return project;
}

// An open pull request as a read gives it, with one commit at its head.
inline PullRequest syncPullRequest(const QString& id, qint64 number, const QString& head, qint64 files = 3)
{
    PullRequest request;
    request.id = id;
    request.number = number;
    request.title = QStringLiteral("Change %1").arg(number);
    request.createdAt = QDateTime(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC);
    request.updatedAt = request.createdAt.addDays(1);
    request.headRefOid = head;
    request.headRefName = QStringLiteral("feature/%1").arg(number);
    request.baseRefName = QStringLiteral("main");
    request.commits.nodes = {PullRequest::Commit{head, QStringLiteral("Work"), request.updatedAt}};
    request.commits.totalCount = 1;
    request.fileCount = files;
    return request;
}
