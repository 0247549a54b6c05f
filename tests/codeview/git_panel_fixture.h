#pragma once

#include "code/workspace_fixture.h"
#include "codeview/git_change_list.h"
#include "codeview/git_panel.h"
#include "git/source_control_environment.h"
#include "ui/look_scope.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>

// A workspace on a real repository (README.md and src/main.c committed on
// main) and its git panel in a shown, active window, with the panel's
// questions answered by the test.
class GitPanelTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        LookScope::set(&m_window, Look{});
        m_window.resize(320, 640);
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }

    // Opens the workspace and its panel, and waits for the first state.
    void openPanel()
    {
        m_workspace = openWorkspace();
        m_panel = new GitPanel(*m_workspace, &m_window);
        m_panel->resize(m_window.size());
        m_panel->confirm = [this](const GitPanelTexts::Question& question) {
            m_asked.append(question);
            return m_answer;
        };
        m_panel->show();
        ASSERT_TRUE(waitUntil([&] { return m_workspace->git().state() && m_panel->defaultBranch(); }));
    }

    SourceControl& git() { return m_workspace->git(); }
    GitChangeList& list() { return m_panel->changeList(); }

    // Reads the state again and waits until it holds.
    bool settle(const std::function<bool(const GitState&)>& holds)
    {
        git().read(git().checkout());
        return waitUntil([&] { return !git().busy() && git().state() && holds(*git().state()); });
    }
    // Waits for the command started to end and its read to come in.
    bool idle()
    {
        return waitUntil([&] { return !git().busy() && git().state(); });
    }

    // The headers and rows as "TITLE count" and "path".
    QStringList shownLines()
    {
        QStringList shown;
        for (const GitChangeList::Line& line : list().lines())
            shown.append(line.change ? line.change->path
                                     : GitPanelTexts::sectionTitle(line.section) + u' ' + QString::number(line.count));
        return shown;
    }

    qsizetype rowOf(GitPanelTexts::Section section, const QString& path)
    {
        const qsizetype line = list().lineOf(section, path);
        EXPECT_GE(line, 0) << path.toStdString();
        return line;
    }

    // Clicks the icon action of a line with this help text.
    void clickAction(qsizetype line, const QString& help)
    {
        const QList<GitChangeList::Action> actions = m_panel->actionsOf(list().lines()[line]);
        for (qsizetype index = 0; index < actions.size(); ++index) {
            if (actions[index].help == help) {
                const QPoint at = list().actionRect(line, index).center().toPoint();
                QTest::mouseMove(&list(), at);
                QTest::mouseClick(&list(), Qt::LeftButton, {}, at);
                return;
            }
        }
        ADD_FAILURE() << "no action " << help.toStdString();
    }

    // Runs the entry of a line's menu with this title.
    void runMenuEntry(qsizetype line, const QString& title)
    {
        std::unique_ptr<QMenu> menu(m_panel->menuOf(list().lines()[line]));
        ASSERT_TRUE(menu);
        for (QAction* action : menu->actions()) {
            if (action->text() == title) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no entry " << title.toStdString();
    }

    static QStringList menuTitles(const QMenu& menu)
    {
        QStringList titles;
        for (const QAction* action : menu.actions())
            titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return titles;
    }

    // Puts the checkout in a merge of branch "other" that stops on notes.txt,
    // a file no tab shows.
    void conflictedMerge(const QByteArray& ours = "# ours\n", const QByteArray& theirs = "# theirs\n")
    {
        write(QStringLiteral("notes.txt"), "# base\n");
        m_git.commit(QStringLiteral("repo"), QStringLiteral("notes"));
        m_git.git(checkout(),
                  {QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("other")});
        write(QStringLiteral("notes.txt"), theirs);
        m_git.commit(QStringLiteral("repo"), QStringLiteral("theirs"));
        m_git.git(checkout(), {QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
        write(QStringLiteral("notes.txt"), ours);
        m_git.commit(QStringLiteral("repo"), QStringLiteral("ours"));
        EXPECT_NE(m_git.run(checkout(), {QStringLiteral("merge"), QStringLiteral("other")}).status, 0);
    }

    SourceControlEnvironment m_environment;
    std::unique_ptr<CodeWorkspace> m_workspace;
    QWidget m_window;
    GitPanel* m_panel = nullptr;
    QList<GitPanelTexts::Question> m_asked;
    bool m_answer = true;
};
