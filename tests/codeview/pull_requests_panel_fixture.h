/*
 * Gives the pull request tests a sidebar over a git checkout, tied to a project in a model store
 * built from two schemas. Tests describe requests with request() and hand them to sync(), which
 * refreshes the project's cache and saves it; the panel follows later, so they wait for its rows.
 * The panel also gets an app state, from which tests read the dialog or page that a click asked
 * for.
 */
#pragma once

#include "sidebar_fixture.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "codeview/pull_requests_panel.h"
#include "forge/pull_request.h"
#include "forge/pull_request_refresh.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "platform/store/model_context.h"
#include "ui/styled_label.h"

// The sidebar of a repository on "main" whose project reads its pull
// requests from a forge: the cache is filled as a sync fills it, from the
// forge layer's own records.
class PullRequestsPanelTest : public SidebarTest {
protected:
    void SetUp() override
    {
        SidebarTest::SetUp();
        // Renamed so that the branch is "main" whatever default git is configured with.
        m_git.git(checkout(), {QStringLiteral("branch"), QStringLiteral("-m"), QStringLiteral("main")});
        m_workspace->repositoryCheckouts().setRepository(QUuid::createUuid(), checkout());
        rescanNow(*m_workspace);
        // The store's initialiser leaves null when opening fails, and everything below needs the
        // store.
        ASSERT_NE(m_context, nullptr);
        m_project = m_context->insert(ModelObject::make<Project>(QStringLiteral("Tavrin"), nullptr, Stage::building,
                                                                 QString(), QDateTime::currentDateTimeUtc(),
                                                                 std::nullopt, QString()));
        connect(Provider::github);
        m_sidebar->pullsPanel().setAppState(&m_state);
        m_sidebar->setProject(m_project);
        m_workspace->setSidebarMode(CodeWorkspace::SidebarMode::pulls);
    }

    // May be called again: the new remote takes the place of the project's former one.
    void connect(Provider provider)
    {
        auto* remote = m_context->insert(
            ModelObject::make<RemoteSource>(QStringLiteral("brindle"), QStringLiteral("tavrin"), QStringLiteral("R_1"),
                                            provider));
        m_project->setRemote(remote);
    }

    PullRequestsPanel& panel() { return m_sidebar->pullsPanel(); }

    // An open request from `head` as a forge read gives it.
    static PullRequest request(qint64 number, const QString& head, const QDateTime& createdAt,
                               const QString& title = QStringLiteral("Change"))
    {
        PullRequest read;
        // The id follows from the number, so request 3 is known as "PR_3" wherever a node id is
        // compared.
        read.id = QStringLiteral("PR_%1").arg(number);
        read.number = number;
        read.title = title;
        read.createdAt = createdAt;
        read.updatedAt = createdAt;
        read.headRefName = head;
        read.headRefOid = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
        read.baseRefName = QStringLiteral("main");
        return read;
    }

    void sync(const QList<PullRequest>& open)
    {
        // The list counts as complete, so an open request missing from it leaves the panel:
        // syncing 12 and 9, then 9 alone, ends with one row.
        refreshPullRequests(open, ListExtent::complete, *m_project, *m_context);
        ASSERT_TRUE(m_context->save());
    }

    // The texts of a widget's labels, in order.
    static QStringList texts(QWidget& widget)
    {
        QStringList shown;
        for (const StyledLabel* label : widget.findChildren<StyledLabel*>())
            if (!label->isHidden())
                shown.append(label->text());
        return shown;
    }

    static QDateTime day(int day) { return QDateTime(QDate(2026, 4, day), QTime(9, 0), Qt::UTC); }

    AppWide m_wide{m_defaults};
    // Built from m_wide, so it has to be declared after it.
    AppState m_state{m_wide, std::nullopt, std::nullopt};
    std::unique_ptr<ModelContext> m_context = [] {
        auto context = ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}});
        return context ? std::move(*context) : nullptr;
    }();
    Project* m_project = nullptr;
};
