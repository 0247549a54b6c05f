#pragma once

#include "ui/kit_widget.h"

#include <QList>

class CodeWorkspace;
class QuietButton;
class SidebarTab;

// The strip across the top of the code sidebar: a tab per panel (files,
// search, git, pull requests, log), lit for the workspace's sidebar mode,
// and a button that hides the file browser.
class SidebarTabs : public KitWidget {
    Q_OBJECT

public:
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
