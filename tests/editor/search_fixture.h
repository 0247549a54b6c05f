#pragma once

#include "code/search/code_search.h"
#include "code/workspace/code_workspace.h"
#include "platform/defaults.h"
#include "support/git_fixture.h"
#include "support/wait_until.h"
#include "ui/look_scope.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A repository made with the real git, a workspace on its checkout with the
// first scan applied and no tab open, and a window-sized host in the kit's
// look for the finder panels.
class SearchPanelsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_git.init(QStringLiteral("repo"));
        m_git.write(QStringLiteral("repo/README.md"), "# Scale\n\nThe value of a scale.\n");
        m_git.write(QStringLiteral("repo/src/scale.c"),
                    "int scale(int value)\n{\n    return value * factor(value);\n}\n\n"
                    "int offset(int value)\n{\n    return value + 1;\n}\n");
        m_git.write(QStringLiteral("repo/src/editor/view_model.cpp"), "// The view's value model.\nint value;\n");
        m_git.write(QStringLiteral("repo/tests/scale_test.c"), "assert(scale(2) == 4); // value doubled\n");
        m_git.commit(QStringLiteral("repo"));
        m_workspace = std::make_unique<CodeWorkspace>(m_defaults, Drafts(m_drafts.path()));
        m_workspace->openCheckout(m_git.path(QStringLiteral("repo")));
        ASSERT_TRUE(waitUntil([&] {
            return m_workspace->checkoutScan().scan().has_value() && !m_workspace->checkoutScan().isScanning();
        }));
        while (!m_workspace->openTabs().tabs().isEmpty())
            m_workspace->openTabs().close(m_workspace->openTabs().tabs().first());
        m_host.resize(760, 460);
        LookScope::set(&m_host, Look{});
    }

    CodeSearch& search() { return m_workspace->search(); }

    void searchFor(const SearchOptions& options)
    {
        search().setOptions(options);
        search().run();
        ASSERT_TRUE(waitUntil([&] { return !search().isSearching() && search().matchCount() > 0; }));
    }

    GitFixture m_git;
    QTemporaryDir m_drafts;
    QTemporaryDir m_settings;
    Defaults m_defaults{m_settings.filePath(QStringLiteral("settings.ini"))};
    std::unique_ptr<CodeWorkspace> m_workspace;
    QWidget m_host;
};
