#pragma once

#include "code/workspace/code_workspace.h"
#include "ui/kit_widget.h"

class BaseMenu;
class FileTreeList;
class GitPanel;
class LogPanel;
class Project;
class PullRequestsPanel;
class QStackedLayout;
class QuietScroll;
class SearchPanel;
class SegmentTrack;
class SidebarTabs;
class StyledLabel;

// The left pane of the code section: the strip of panel tabs, then the
// checkout's files as a tree (changed ones or all, with a scope bar), or
// one of the side panels. It shows the window's workspace and keeps nothing
// of its own: every change there draws it again.
class CodeSidebar : public KitWidget {
    Q_OBJECT

public:
    explicit CodeSidebar(CodeWorkspace& workspace, QWidget* parent = nullptr);

    // The project linked to the shown repository; none without one.
    void setProject(Project* project);
    // Shows the git panel, the sidebar first when hidden, and gives its list
    // the keyboard.
    void showGitList();

    // The parts as they show the workspace now; a change is drawn once the
    // changes that come with it are in, or when a part is asked for.
    SidebarTabs& tabs() { return *m_tabs; }
    SegmentTrack& scopeTrack();
    FileTreeList& list();
    SearchPanel& searchPanel() { return *m_search; }
    GitPanel& gitPanel() { return *m_git; }
    PullRequestsPanel& pullsPanel() { return *m_pulls; }
    LogPanel& logPanel() { return *m_log; }
    BaseMenu& baseMenu() { return *m_baseMenu; }
    // What the list says when it has nothing to show; empty when it shows
    // rows.
    QString emptyText();
    // The note under the list when the scan stopped at its limit.
    StyledLabel& truncationNote();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The rows, the scope's badge, the empty text and the note, afresh: at
    // once when asked for, else once a burst of changes is in.
    void refreshFiles();
    void freshen();
    void followMode();
    void placeEmpty();

    CodeWorkspace& m_workspace;
    Project* m_project = nullptr;
    SidebarTabs* m_tabs;
    QWidget* m_scopeBar;
    QWidget* m_scopeRule;
    SegmentTrack* m_scopeTrack;
    BaseMenu* m_baseMenu;
    QStackedLayout* m_panels;
    QWidget* m_filesPage;
    QuietScroll* m_scroll;
    FileTreeList* m_list;
    StyledLabel* m_empty;
    StyledLabel* m_note;
    SearchPanel* m_search;
    GitPanel* m_git;
    PullRequestsPanel* m_pulls;
    LogPanel* m_log;
    QMetaObject::Connection m_pullCountWatch;
    int m_searchFocus;
    CodeWorkspace::TreeScope m_shownScope;
    bool m_stale = false;
};
