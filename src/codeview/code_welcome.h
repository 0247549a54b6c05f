#pragma once

#include "code/workspace/discovered_clone.h"
#include "ui/kit_widget.h"

#include <QList>

#include <functional>
#include <optional>

class AccentButton;
class CodeWorkspace;
class DiscoveredRow;
class Project;
class QVBoxLayout;
class StyledLabel;

// What the code section shows while no repository is linked: what the section
// is for, the workspace's last problem, the clones found on this computer of
// the bench's repositories, and a button that links a folder chosen in a
// dialog.
class CodeWelcome : public KitWidget {
    Q_OBJECT

public:
    // The column's widest.
    static constexpr int columnWidth = 480;

    explicit CodeWelcome(CodeWorkspace& workspace, QWidget* parent = nullptr);

    void setProjects(const QList<Project*>& projects);
    // The first of `projects` (not deleted) whose repository is the clone's.
    static const Project* project(const DiscoveredClone& clone, const QList<Project*>& projects);

    const QList<DiscoveredRow*>& rows() const { return m_rows; }
    StyledLabel* problem() const { return m_problem; }
    AccentButton* addButton() const { return m_add; }

private:
    void refresh();

    CodeWorkspace& m_workspace;
    QList<Project*> m_projects;
    StyledLabel* m_problem;
    QWidget* m_found;
    QVBoxLayout* m_foundRows;
    QList<DiscoveredRow*> m_rows;
    AccentButton* m_add;
};
