/*
 * Builds the context menu's entries from a snapshot of the editor's state. An editing entry that
 * cannot act stays listed but disabled, while a language entry that does not apply is left out
 * altogether.
 */
#include "editor/editor_menu_items.h"

namespace EditorMenuItems {

QList<QList<Item>> groups(const State& state)
{
    QList<QList<Item>> groups{
        {{Action::cut, QStringLiteral("Cut"), QKeySequence::Cut, state.editable && state.hasSelection},
         {Action::copy, QStringLiteral("Copy"), QKeySequence::Copy, state.hasSelection},
         {Action::paste, QStringLiteral("Paste"), QKeySequence::Paste, state.editable && state.clipboardHasText}},
        {{Action::selectAll, QStringLiteral("Select All"), QKeySequence::SelectAll, state.hasText}},
    };
    QList<Item> language;
    if (state.canComment)
        language.append({Action::comment, QStringLiteral("Toggle Comment"), Qt::CTRL | Qt::Key_Slash, true});
    if (state.canSuggest)
        language.append({Action::suggest, QStringLiteral("Show Completions"), Qt::CTRL | Qt::Key_Space, true});
    // A group is added only when it has entries, so without comments and completions the menu has
    // two groups.
    if (!language.isEmpty())
        groups.append(language);
    return groups;
}

} // namespace EditorMenuItems
