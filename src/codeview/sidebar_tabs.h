#pragma once

#include "codeview/sidebar_tab.h"
#include "git/git_state.h"
#include "ui/kit_widget.h"

#include <QList>

#include <optional>

class CodeWorkspace;
class QuietButton;
class SidebarTab;

// The strip across the top of the code sidebar: a tab per panel (files,
// search, git, pull requests, log), lit for the workspace's sidebar mode,
// and a button that hides the file browser.
class SidebarTabs : public KitWidget {
    Q_OBJECT

public:
    // The git tab's badge: "!" and the count of conflicted files, as a
    // warning; else the count of staged and unstaged files; none when the
    // status is not read or nothing changed.
    static SidebarTab::Badge gitBadge(const std::optional<GitState>& state);

    explicit SidebarTabs(CodeWorkspace& workspace, QWidget* parent = nullptr);

    // The number of the project's pull requests, shown on their tab.
    void setPullCount(int count);
    const QList<SidebarTab*>& tabs() const { return m_tabs; }
    QuietButton& hideButton() { return *m_hide; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    CodeWorkspace& m_workspace;
    QList<SidebarTab*> m_tabs;
    QuietButton* m_hide;
};
