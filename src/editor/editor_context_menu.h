#pragma once

#include <QPoint>

class EditorAssistant;
class QMenu;
class UnifiedTextView;

// The editor's context menu: the clipboard commands, Select All and the
// language's own commands, each running what its key runs.
namespace EditorContextMenu {

// Pops the menu up at `global` over `text`; it deletes itself once closed.
QMenu* open(UnifiedTextView& text, EditorAssistant* assistant, QPoint global);

} // namespace EditorContextMenu
