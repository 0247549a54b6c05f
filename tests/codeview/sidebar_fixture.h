/*
 * Sets up a repository with a committed docs file and one uncommitted change, opens a workspace on
 * it and puts a CodeSidebar into a shown window. The helpers then work on the sidebar's list: they
 * read its lines as strings, turn a line id into a point to click and build a menu to read or
 * render. They need SetUp to have run, as m_sidebar is null until then.
 */
#pragma once

#include "code/workspace_fixture.h"
#include "codeview/code_sidebar.h"
#include "codeview/file_tree_list.h"
#include "ui/look_scope.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>

// A workspace on a real repository (README.md, src/main.c, docs/guide.md,
// with src/main.c changed) and its sidebar in a shown, active window.
class SidebarTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        write(QStringLiteral("docs/guide.md"), "guide\n");
        m_git.commit(QStringLiteral("repo"), QStringLiteral("docs"));
        // Written after the commit, so it is still an uncommitted change when the workspace opens.
        write(QStringLiteral("src/main.c"), "int main(void) { return 1; }\n");
        m_workspace = openWorkspace();
        m_workspace->itemTrash().confirmTrash = [](const CodeWorkspace::TrashQuestion&) { return true; };
        m_sidebar = new CodeSidebar(*m_workspace, &m_window);
        m_sidebar->resize(280, 520);
        LookScope::set(&m_window, Look{});
        m_window.resize(280, 520);
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }

    FileTreeList& list() { return m_sidebar->list(); }

    // The shown lines as "depth id".
    QStringList shownLines()
    {
        QStringList shown;
        for (const SidebarLine& line : list().lines())
            shown.append(QString::number(line.depth) + u' ' + line.id());
        return shown;
    }

    // An id without a line fails the test but does not end it: the index is raised to 0, so the
    // point falls on the first line.
    QPoint centreOf(const QString& id)
    {
        const qsizetype line = list().lineOf(id);
        EXPECT_GE(line, 0) << id.toStdString();
        return list().lineRect(std::max<qsizetype>(line, 0)).center().toPoint();
    }

    void click(const QString& id) { QTest::mouseClick(&list(), Qt::LeftButton, {}, centreOf(id)); }

    // Each entry's title, "-" for a divider.
    static QStringList titles(const QMenu& menu)
    {
        QStringList result;
        for (const QAction* action : menu.actions())
            result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return result;
    }

    // Null when no entry matches. ADD_FAILURE does not end the test, so a caller must check before
    // it uses the result.
    static QAction* entry(const QMenu& menu, const QString& title)
    {
        for (QAction* action : menu.actions())
            if (action->text() == title)
                return action;
        ADD_FAILURE() << "no entry " << title.toStdString();
        return nullptr;
    }

    // The menu of the line with `id`, or of the list for an empty id.
    std::unique_ptr<QMenu> menuOf(const QString& id)
    {
        return std::unique_ptr<QMenu>(list().makeMenu(id.isEmpty() ? -1 : list().lineOf(id)));
    }

    // Declared before m_window and so destroyed after it: the sidebar is a child of the window and
    // was built on this workspace.
    std::unique_ptr<CodeWorkspace> m_workspace;
    QWidget m_window;
    CodeSidebar* m_sidebar = nullptr;
};
