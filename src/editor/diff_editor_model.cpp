/*
 * Hands the later parts the already built earlier members and moves each of the three hooks into
 * one part.
 */
#include "editor/diff_editor_model.h"

DiffEditorModel::DiffEditorModel(const DiffEditorStyle& style, Hooks hooks)
    : blocks({style, buffer, rows, base, diff}), colours({language, buffer, base}, std::move(hooks.coloured)),
      marks({buffer, diff, blocks}), conflicts({style, blocks}, std::move(hooks.resolve)),
      refresh({base, buffer, colours}, std::move(hooks.diffWorked))
{}
