#pragma once

#include "demo_screens_fixture.h"

#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "project/changes_view.h"
#include "project/changes_view_state.h"
#include "support/stand_in_forges.h"

#include <QCoreApplication>

// A project's changes page over the app's forge services against the GitHub
// stand-in, with helpers for the cached rows and reading records it shows,
// beside the demo bench; its screens go under screens/forge.
class ChangesFixture : public DemoScreensTest {
protected:
    ChangesFixture() : DemoScreensTest(QStringLiteral("forge")) {}

    void SetUp() override
    {
        DemoScreensTest::SetUp();
        requireSecretService();
        if (IsSkipped() || HasFatalFailure())
            return;
        forges = std::make_unique<StandInForges>(defaults);
    }

    Project* linkedProject(const QString& name, const QString& providerRaw = QStringLiteral("github"))
    {
        Project* project = makeProject(name);
        auto* remote = context->insert(ModelObject::make<RemoteSource>(QStringLiteral("acme"), name.toLower(),
                                                                       QString(), Provider::github));
        remote->setProviderRaw(providerRaw);
        project->setRemote(remote);
        return project;
    }

    // Head and branch follow from the node id: "N1" gets head-N1 and feature/N1 onto main. A
    // record meant to match the request must use that head.
    PullRequestCache* cachedRequest(Project* project, const QString& nodeID, int number, const QString& title,
                                    const QDateTime& createdAt, int files = 2)
    {
        auto* request = context->insert(ModelObject::make<PullRequestCache>(
            nodeID, number, title, QStringLiteral("head-") + nodeID, QStringLiteral("main"),
            QStringLiteral("feature/") + nodeID, false, MergeableState::mergeable, createdAt, createdAt, files,
            QList<CachedCommit>{}, std::nullopt, std::nullopt, project));
        return request;
    }

    ReviewRecord* record(Project* project, const QString& nodeID, const QString& head, const QStringList& read)
    {
        auto* made = context->insert(ModelObject::make<ReviewRecord>(nodeID, head));
        made->setReadFileIDs(read);
        made->setProject(project);
        return made;
    }

    // The view takes the host's size at this moment, so resize the host beforehand. The host is
    // its parent, but the caller owns it and must let it go before the host.
    std::unique_ptr<ChangesView> makeView(Project* project)
    {
        auto view = std::make_unique<ChangesView>(state, *context, *forges->services, *project, &host);
        view->resize(host.size());
        host.show();
        view->show();
        settle();
        return view;
    }

    // Lets the page's deferred redraw run.
    static void settle()
    {
        // Handling one event may post another, so a single pass might not reach the redraw.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    std::unique_ptr<StandInForges> forges;
};
