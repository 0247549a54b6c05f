#pragma once

#include "ui/kit_widget.h"

class CodeWorkspace;

// The middle pane of the code section: the workspace's strips, the tab bar and
// the selected file.
class CodeMain : public KitWidget {
    Q_OBJECT

public:
    explicit CodeMain(CodeWorkspace& workspace, QWidget* parent = nullptr);

private:
    CodeWorkspace& m_workspace;
};
