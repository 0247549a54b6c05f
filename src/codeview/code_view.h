#pragma once

#include "codeview/code_upkeep.h"
#include "codeview/pane_divider.h"
#include "editor/search/finder_shell.h"
#include "ui/kit_widget.h"

#include <QList>
#include <QPointer>

class ClaudePane;
class CloseTabKey;
class CodeCommandTarget;
class CodeMain;
class CodeSidebar;
class CodeWelcome;
class CodeWorkspace;
class EditorCommandAnchor;
class Hairline;
class PanelBar;
class Project;
class QMimeData;
class StyledLabel;
class TerminalPanel;

// The code section of a bench window. While the window's workspace has no
// linked repository it shows the welcome; otherwise the file sidebar, the main
// pane with the terminals under it and the agent pane, with dividers between
// them, over the panel bar. Which panes show and how large they are lives in
// the workspace's layout, so it outlasts the view and the launch.
//
// Behind the panes it keeps the section's keys (Ctrl+W for the tab, search,
// quick open, go to line, reopening a closed tab), the two finder overlays,
// the editor commands' target, and the upkeep that runs while it shows; it
// links folders dropped on it.
class CodeView : public KitWidget {
    Q_OBJECT

public:
    // What the widths are worked out from: the layout's wishes, and whether
    // the agent pane shows at all (it needs a checkout).
    struct Wishes {
        bool showsBrowser = true;
        double browserWidth = 300;
        bool showsAgent = false;
        double claudeWidth = 480;
    };

    static constexpr double leastMainWidth = 360;
    static constexpr double leastSidebarWidth = 260;
    static constexpr double leastAgentWidth = 320;
    static constexpr PaneDivider::Limits sidebarLimits{260, 600};
    static constexpr PaneDivider::Limits agentLimits{360, 1100};
    static constexpr PaneDivider::Limits terminalLimits{110, 900};
    // The height kept for all but the terminals, and their least.
    static constexpr double keptHeight = 220;
    static constexpr double leastTerminalHeight = 110;

    // The sidebar's width in a section `total` wide: what it wishes, within
    // what the main pane and a shown agent pane leave, never below 260.
    static double sidebarWidth(const Wishes& wishes, double total);
    // The agent pane's width: what it wishes, within what the sidebar and
    // the main pane leave, never below 320.
    static double agentPaneWidth(const Wishes& wishes, double total);
    // The terminals' height in a section `total` high.
    static double terminalHeight(double wished, double total);

    CodeView(CodeWorkspace& workspace, CodeUpkeep::Options upkeep = {}, QWidget* parent = nullptr);
    ~CodeView() override;

    CodeWorkspace& workspace() const { return m_workspace; }
    // The bench's projects: the welcome matches clones to them, the sidebar
    // and the briefing take the one of the open repository.
    void setProjects(const QList<Project*>& projects);
    Wishes wishes() const;

    CodeWelcome* welcome() const { return m_welcome; }
    CodeSidebar* sidebar() const { return m_sidebar; }
    CodeMain* main() const { return m_main; }
    PaneDivider* sidebarDivider() const { return m_sidebarDivider; }
    PaneDivider* agentDivider() const { return m_agentDivider; }
    PaneDivider* terminalDivider() const { return m_terminalDivider; }
    ClaudePane* agentPlace() const { return m_agentPlace; }
    TerminalPanel* terminalPanel() const { return m_terminalPanel; }
    PanelBar* panelBar() const { return m_bar; }
    CloseTabKey* closeTabKey() const { return m_closeTab; }
    EditorCommandAnchor* commandAnchor() const { return m_anchor; }
    CodeUpkeep& upkeep() { return m_upkeep; }
    // The quick-open or go-to-line panel shown over the section; none while
    // neither is.
    FinderShell* overlay() const { return m_overlay; }

    // Shift+Ctrl+O: quick open, in place of go to line.
    void showQuickOpen();
    // Ctrl+L: go to line, in place of quick open, while a file is selected.
    void showGoToLine();

    // The folders among dropped items, in order; files and what cannot be
    // read are left out.
    static QStringList droppedFolders(const QMimeData& data);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void relayout();
    void showOverlay(FinderShell* panel);
    void addKeys();

    CodeWorkspace& m_workspace;
    QList<Project*> m_projects;
    CodeUpkeep m_upkeep;
    CodeWelcome* m_welcome;
    QWidget* m_panes;
    CodeSidebar* m_sidebar;
    PaneDivider* m_sidebarDivider;
    CodeMain* m_main;
    PaneDivider* m_terminalDivider;
    TerminalPanel* m_terminalPanel;
    PaneDivider* m_agentDivider;
    ClaudePane* m_agentPlace;
    Hairline* m_topRule;
    Hairline* m_barRule;
    PanelBar* m_bar;
    CloseTabKey* m_closeTab;
    CodeCommandTarget* m_target;
    EditorCommandAnchor* m_anchor;
    QPointer<FinderShell> m_overlay;
};
