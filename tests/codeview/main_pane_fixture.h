#pragma once

#include "code/workspace_fixture.h"
#include "codeview/code_main.h"
#include "ui/look_scope.h"

#include <QTest>

// A workspace on a real checkout and its main pane in a window of its own,
// with the save question answered from a list the test fills.
class MainPaneTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        m_workspace = openWorkspace();
        m_workspace->tabSaving().confirmSave = [this](const QString& path) {
            m_asked.append(path);
            return m_answers.isEmpty() ? CodeWorkspace::SaveAnswer::cancel : m_answers.takeFirst();
        };
        m_pane = std::make_unique<CodeMain>(*m_workspace);
        m_pane->resize(900, 600);
        LookScope::set(m_pane.get(), Look{});
        m_pane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pane.get()));
    }

    void TearDown() override
    {
        m_pane.reset();
        m_workspace.reset();
    }

    // Opens `path` as a preview or kept, and returns its tab.
    OpenFile* open(const QString& path, CodeWorkspace::TabKind kind = CodeWorkspace::TabKind::kept)
    {
        m_workspace->open(path, kind);
        OpenFile* tab = m_workspace->openTabs().tab(path);
        EXPECT_NE(tab, nullptr) << path.toStdString();
        return tab;
    }

    // Writes files into the checkout and waits until a scan lists them.
    void add(const QList<std::pair<QString, QByteArray>>& files)
    {
        for (const auto& [path, bytes] : files)
            write(path, bytes);
        rescanNow(*m_workspace);
        for (const auto& [path, bytes] : files)
            EXPECT_TRUE(m_workspace->checkoutScan().scannedFile(path).has_value()) << path.toStdString();
    }

    // Clicks `target` where it is once the pane's layout has caught up, as a
    // person would see it.
    static void click(QWidget* target)
    {
        ASSERT_NE(target, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        QTest::mouseClick(target, Qt::LeftButton);
    }

    std::unique_ptr<CodeWorkspace> m_workspace;
    std::unique_ptr<CodeMain> m_pane;
    QList<CodeWorkspace::SaveAnswer> m_answers;
    QStringList m_asked;
};
