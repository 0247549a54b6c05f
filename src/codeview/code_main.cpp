#include "codeview/code_main.h"

CodeMain::CodeMain(CodeWorkspace& workspace, QWidget* parent) : KitWidget(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("codeMain"));
}
