#pragma once

#include "code/workspace/code_workspace.h"
#include "codeview/code_view.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/category.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"
#include "support/git_fixture.h"
#include "support/wait_until.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

// A repository made with the real git, a workspace with settings and drafts of
// its own, and the code view over it in a window of its own size.
class CodeViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_git.init(u"repo"_s);
        m_git.write(u"repo/README.md"_s, "# Readme\n");
        m_git.write(u"repo/src/main.c"_s, "int main(void)\n{\n    return 0;\n}\n");
        m_git.commit(u"repo"_s, u"first"_s);
    }

    QString repository() const { return m_git.path(u"repo"_s); }

    // The view, made and shown at `size`; its status reads never wait for a
    // window on screen.
    CodeView& makeView(QSize size = {1200, 800}, CodeUpkeep::Options upkeep = {.isOnScreen = [] { return true; }})
    {
        m_view = std::make_unique<CodeView>(m_workspace, std::move(upkeep));
        m_view->resize(size);
        m_view->show();
        return *m_view;
    }

    // Links the repository and waits for its checkout's first scan.
    void linkRepository()
    {
        m_workspace.repositories().addRepository(repository());
        EXPECT_TRUE(waitUntil([&] {
            const CheckoutScan& scan = m_workspace.checkoutScan();
            return m_workspace.checkout() && scan.scan() && !scan.isScanning();
        }));
    }

    // A project in the store with its repository on the forge, in a new
    // category of `hue` when one is given.
    Project* addProject(const QString& name, const QString& owner, const QString& repo,
                        std::optional<int> hue = std::nullopt)
    {
        Category* category = nullptr;
        if (hue)
            category = m_context->insert(ModelObject::make<Category>(name, *hue, 0, Category::GitHubLinks::no));
        Project* project = m_context->insert(ModelObject::make<Project>(
            name, category, Stage::planning, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
        auto remote = ModelObject::make<RemoteSource>(owner, repo, u"R_1"_s, Provider::github);
        remote->setProject(project);
        m_projects.append(project);
        return project;
    }

    GitFixture m_git;
    std::unique_ptr<ModelContext> m_context = std::move(
        *ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}}));
    QList<Project*> m_projects;
    QTemporaryDir m_settings;
    QTemporaryDir m_drafts;
    Defaults m_defaults{m_settings.filePath(u"settings.ini"_s)};
    CodeWorkspace m_workspace{m_defaults, Drafts(m_drafts.path())};
    std::unique_ptr<CodeView> m_view;
};
