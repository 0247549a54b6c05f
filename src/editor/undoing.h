#pragma once

// Whether a change of the text is an undo or redo rather than an edit.
enum class Undoing { no, yes };
