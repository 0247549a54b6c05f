#pragma once

#include "ui/kit_widget.h"

class CodeWorkspace;
class Project;

// The left pane of the code section: the checkout's files as a tree, or one of
// the side panels.
class CodeSidebar : public KitWidget {
    Q_OBJECT

public:
    explicit CodeSidebar(CodeWorkspace& workspace, QWidget* parent = nullptr);

    // The project linked to the shown repository; none without one.
    void setProject(Project* project);

private:
    CodeWorkspace& m_workspace;
    Project* m_project = nullptr;
};
