#pragma once

class AppState;
class QUndoStack;

// The undo stack of the window whose state this is: the steps that Edit ▸ Undo
// takes back in that window. It lives as long as the window's state.
QUndoStack& windowUndo(AppState& state);
