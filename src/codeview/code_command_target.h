#pragma once

#include "editor/editor_command_target.h"

#include <QMetaObject>

class CodeWorkspace;

// What the application's Save and Wrap Lines act on while a code section is
// in front: its workspace's selected tab, and the section's wrapping choice.
class CodeCommandTarget : public EditorCommandTarget {
    Q_OBJECT

public:
    explicit CodeCommandTarget(CodeWorkspace& workspace, QObject* parent = nullptr);

    bool canSave() const override;
    bool wraps() const override;
    void setWraps(bool wraps) override;
    bool save() override;

private:
    // Follows the edits of the tab selected now.
    void followSelected();

    CodeWorkspace& m_workspace;
    QMetaObject::Connection m_selectedEdits;
};
