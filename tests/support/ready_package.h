#pragma once

#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/store/model_context.h"

// The stack caches as a read leaves them for one account project `name` on
// the repository `repo`: one npm package a step behind (1.0.0 to 2.0.0) and
// clear to take. Nothing is saved.
inline void cacheReadyPackage(ModelContext& caches, const QString& name, const QString& repo, const QString& package)
{
    caches.insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), name, repo));
    auto made = ModelObject::make<TavrinPackage>(QUuid::createUuid(), package);
    made->setRegistry(QStringLiteral("npm"));
    made->setInstalledVersion(QStringLiteral("1.0.0"));
    made->setLatestVersion(QStringLiteral("2.0.0"));
    made->setProjects({name});
    caches.insert(made);
    auto analysis = ModelObject::make<TavrinAnalysis>(QUuid::createUuid(), repo, package);
    analysis->setStateRaw(QStringLiteral("clear"));
    analysis->setTargetVersion(QStringLiteral("2.0.0"));
    analysis->setBatchSafe(true);
    caches.insert(analysis);
}
