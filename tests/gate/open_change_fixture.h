#pragma once

#include "model/bench_schema.h"
#include "model/project.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "platform/store/model_context.h"

#include <memory>

// A bench store with the project "Shop" linked to acme/shop on GitHub and its
// open change #12, "Fix the login", from fix-login into main, mergeable, at
// the head given; nothing saved yet.
struct OpenChangeFixture {
    std::unique_ptr<ModelContext> context;
    Project* project = nullptr;
    PullRequestCache* cache = nullptr;

    explicit OpenChangeFixture(const QString& head)
    {
        using namespace Qt::StringLiterals;
        context = std::move(*ModelContext::open({StoreConfiguration{u"bench"_s, QString(), benchSchema()}}));
        project = context->insert(ModelObject::make<Project>(u"Shop"_s, nullptr, Stage::building, QString(),
                                                             QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
        project->setRemote(
            context->insert(ModelObject::make<RemoteSource>(u"acme"_s, u"shop"_s, u"R_shop"_s, Provider::github)));
        cache = context->insert(ModelObject::make<PullRequestCache>());
        cache->setNodeID(u"PR_12"_s);
        cache->setNumber(12);
        cache->setTitle(u"Fix the login"_s);
        cache->setHeadRefOid(head);
        cache->setHeadRefName(u"fix-login"_s);
        cache->setBaseRefName(u"main"_s);
        cache->setMergeable(MergeableState::mergeable);
        cache->setProject(project);
    }
};
