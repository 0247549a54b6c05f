#include "codeview/code_sidebar.h"

#include "model/project.h"

CodeSidebar::CodeSidebar(CodeWorkspace& workspace, QWidget* parent) : KitWidget(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("codeSidebar"));
}

void CodeSidebar::setProject(Project* project)
{
    m_project = project;
}
