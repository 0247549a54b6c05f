/*
 * Gives tests an open cache context and helpers that insert one row each and hand back the stored
 * object. A test may go on changing that object, for instance to set a skipped version, before it
 * runs the code it checks.
 */
#pragma once

#include "model/cache_schema.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/store/model_context.h"

#include <gtest/gtest.h>

#include <memory>

// The stack caches in memory, as the application keeps them, with short ways
// to put a package, an analysis or a project in.
class StackCaches : public testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so tests can use the context
    // without checking it. A derived fixture with its own SetUp must call this one.
    void SetUp() override
    {
        auto opened = ModelContext::open({StoreConfiguration{QStringLiteral("tavrin"), QString(), cacheSchema()}});
        ASSERT_TRUE(opened.has_value());
        m_caches = std::move(*opened);
    }

    // The registry is npm until the caller changes it. With no projects given, the package belongs
    // to none.
    TavrinPackage* package(const QString& name, std::optional<QString> installed, std::optional<QString> latest,
                           TextMap versionsByRepo = {}, QStringList projects = {})
    {
        auto made = ModelObject::make<TavrinPackage>(QUuid::createUuid(), name);
        made->setRegistry(QStringLiteral("npm"));
        made->setInstalledVersion(std::move(installed));
        made->setLatestVersion(std::move(latest));
        made->setVersionsByRepo(std::move(versionsByRepo));
        made->setProjects(std::move(projects));
        return m_caches->insert(made);
    }

    // The state is stored as raw text, so a test can use any spelling, including unknown.
    TavrinAnalysis* analysis(const QString& repo, const QString& name, const QString& state,
                             const QString& target = QString())
    {
        auto made = ModelObject::make<TavrinAnalysis>(QUuid::createUuid(), repo, name);
        made->setStateRaw(state);
        made->setTargetVersion(target);
        return m_caches->insert(made);
    }

    // Passing no repository makes a project that cannot be matched to analyses.
    TavrinProjectRef* project(const QString& name, std::optional<QString> repo)
    {
        return m_caches->insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), name, std::move(repo)));
    }

    QList<TavrinAnalysis*> analyses() const { return m_caches->fetch<TavrinAnalysis>().value(); }

    std::unique_ptr<ModelContext> m_caches;
};
