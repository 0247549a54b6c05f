#pragma once

#include "editor/diff_blocks.h"
#include "editor/diff_refresh.h"
#include "editor/editor_buffer.h"
#include "editor/editor_conflicts.h"
#include "editor/editor_marks.h"
#include "editor/syntax_colours.h"
#include "editor/text_rows.h"
#include "text/syntax_language.h"
#include "text/text_lines.h"
#include "text/unified_diff.h"

#include <functional>
#include <optional>

struct DiffEditorStyle;

// The parts of one open file's editor that hold no widget: the text and what
// it is diffed against, its rows, where its blocks stand, its colours, marks
// and conflicts, and the re-diffing. The members are made in the order they
// need each other; the editor view reads and drives them.
struct DiffEditorModel {
    // What the parts tell the editor view: colours came in from the pool, a
    // conflict's bar was pressed, a diff was worked out.
    struct Hooks {
        std::function<void()> coloured;
        std::function<void(qsizetype, ConflictChoice)> resolve;
        std::function<void(DiffRefresh::Worked)> diffWorked;
    };

    DiffEditorModel(const DiffEditorStyle& style, Hooks hooks);

    std::optional<SyntaxLanguage> language;
    TextLines base;
    // The diff as of the last re-diff.
    UnifiedDiff diff;
    EditorBuffer buffer;
    TextRows rows{buffer};
    DiffBlocks blocks;
    SyntaxColours colours;
    EditorMarks marks;
    EditorConflicts conflicts;
    DiffRefresh refresh;
};
