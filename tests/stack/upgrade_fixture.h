/*
 * Gives a test its own model context and fills it through short helpers, so the test states only
 * the names and versions that matter to it. The records are tied together by text, not pointers: a
 * package lists the account project it belongs to, ref() ties a project name to a repository key,
 * and an analysis carries webKey and the package's name. The helpers only insert, and saving is
 * left to the test or to the code it calls.
 */
#pragma once

#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_briefing.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/store/model_context.h"

#include <gtest/gtest.h>

#include <memory>

// The bench and the stack caches in one context, as the application keeps
// them, with a project on a repository and short ways to put the account's
// packages, analyses and release briefings in.
class UpgradeFixture : public testing::Test {
public:
    static inline const QString webKey = QStringLiteral("github:acme/web");

protected:
    Project* benchProject(const QString& name, bool filesUpgrades = true)
    {
        Project* project = m_context->insert(ModelObject::make<Project>(
            name, nullptr, Stage::building, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
        project->setFilesUpgrades(filesUpgrades);
        // The repository takes the project's name in lower case, so a project called Web lands on
        // acme/web, the repository in webKey.
        auto remote = ModelObject::make<RemoteSource>(QStringLiteral("acme"), name.toLower(), QStringLiteral("R_1"),
                                                      Provider::github);
        // The remote gets no insert of its own: this link is its only tie to the context.
        remote->setProject(project);
        return project;
    }

    TavrinProjectRef* ref(const QString& name, const QString& repo)
    {
        return m_context->insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), name, repo));
    }

    // A package of the "Web" account project, analysed in its repository
    // when a state is given.
    TavrinPackage* package(const QString& name, const QString& from, const QString& latest,
                           const QString& registry = QStringLiteral("npm"), const QString& state = QString(),
                           bool batchSafe = true)
    {
        auto made = ModelObject::make<TavrinPackage>(QUuid::createUuid(), name);
        made->setRegistry(registry);
        made->setInstalledVersion(from);
        made->setLatestVersion(latest);
        made->setProjects({QStringLiteral("Web")});
        TavrinPackage* inserted = m_context->insert(made);
        // With no state the package has no analysis at all, which is a different case from an
        // analysis whose state is unknown.
        if (!state.isEmpty()) {
            auto analysis = ModelObject::make<TavrinAnalysis>(QUuid::createUuid(), webKey, name);
            analysis->setStateRaw(state);
            analysis->setTargetVersion(latest);
            analysis->setBatchSafe(batchSafe);
            m_context->insert(analysis);
        }
        return inserted;
    }

    TavrinPackage* ready(const QString& name, const QString& registry = QStringLiteral("npm"))
    {
        // A jump from 1.0.0 to 2.0.0, judged clear and batch-safe by default, puts the package
        // among those upgraded together.
        return package(name, QStringLiteral("1.0.0"), QStringLiteral("2.0.0"), registry, QStringLiteral("clear"));
    }

    TavrinBriefing* briefing(const QString& name, const QString& version, ReleaseSummaryBody summary)
    {
        auto made = ModelObject::make<TavrinBriefing>(QUuid::createUuid(), QStringLiteral("npm"), name, version);
        made->setSummary(std::move(summary));
        return m_context->insert(made);
    }

    std::unique_ptr<ModelContext> m_context =
        std::move(*ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}}));
};
