#pragma once

#include "gate/gate_side_actions.h"
#include "gate/gate_view_state.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "platform/store/model_context.h"
#include "ui/look_scope.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// One open change #12 of acme/shop with three files, its reading record and
// the screen's state over them, in a store that also holds the stack caches.
// Sections are built inside `host`, whose look the test may change.
class GateSideTest : public testing::Test {
protected:
    GateSideTest()
    {
        using namespace Qt::StringLiterals;
        context =
            std::move(*ModelContext::open({StoreConfiguration{u"bench"_s, QString(), benchSchema() + cacheSchema()}}));
        project = context->insert(ModelObject::make<Project>(u"Shop"_s, nullptr, Stage::building, QString(),
                                                             QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
        remote = context->insert(ModelObject::make<RemoteSource>(u"acme"_s, u"shop"_s, u"R_shop"_s, Provider::github));
        project->setRemote(remote);
        record = context->insert(ModelObject::make<ReviewRecord>(u"PR_12"_s, head));
        record->setProject(project);
        EXPECT_TRUE(context->save());
        inputs.subject = GateSubject{.number = 12,
                                     .nodeID = u"PR_12"_s,
                                     .title = u"Fix the login"_s,
                                     .headRefOid = head,
                                     .headRefName = u"fix-login"_s,
                                     .baseRefName = u"main"_s,
                                     .mergeable = MergeableState::mergeable,
                                     .createdAt = QDateTime::currentDateTimeUtc().addDays(-2)};
        for (const QString& path : {u"src/app/login.c"_s, u"docs/guide/intro.md"_s, u"README.md"_s})
            inputs.files.append(GateFile{.id = QString(40, QChar(char16_t(u'a' + inputs.files.size()))) + path,
                                         .path = path,
                                         .namesContent = true});
        inputs.record = record;
        inputs.remote = remote;
        host.resize(310, 700);
        LookScope::set(&host, Look{});
    }

    // The state over the inputs as they stand now.
    GateViewState& makeState()
    {
        state = std::make_unique<GateViewState>(*context, inputs);
        actions = new GateSideActions(*state);
        return *state;
    }

    void readAll()
    {
        QStringList ids;
        for (const GateFile& file : inputs.files)
            ids.append(file.id);
        record->setReadFileIDs(ids);
    }

    // Gives a section built inside `host` the side column's room and shows
    // it, so its rows have their sizes and take clicks.
    void place(QWidget& section)
    {
        section.setGeometry(0, 0, host.width(), host.height());
        host.show();
        section.show();
        host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        settle();
    }

    // Lets the store's coalesced change notice and deferred deletions arrive.
    static void settle()
    {
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
    }

    const QString head = QString(40, u'b');
    std::unique_ptr<ModelContext> context;
    Project* project = nullptr;
    RemoteSource* remote = nullptr;
    ReviewRecord* record = nullptr;
    GateViewState::Inputs inputs;
    std::unique_ptr<GateViewState> state;
    // Owned by the state.
    GateSideActions* actions = nullptr;
    QWidget host;
};
