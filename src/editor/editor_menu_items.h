#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// What the editor's context menu offers, in its groups, and which entries can
// act on the text as it is now. Every entry is also a key of the editor; the
// menu names that key beside it.
namespace EditorMenuItems {

enum class Action { cut, copy, paste, selectAll, comment, suggest };

struct Item {
    Action action = Action::copy;
    QString title;
    QKeySequence keys;
    bool enabled = true;

    friend bool operator==(const Item&, const Item&) = default;
};

struct State {
    bool editable = true;
    bool hasSelection = false;
    bool hasText = false;
    bool clipboardHasText = false;
    // The file's language has comments to toggle.
    bool canComment = false;
    // A language server serves the file, so completions can be asked for.
    bool canSuggest = false;
};

// The groups in order, separated in the menu; language entries only where
// the language offers them.
QList<QList<Item>> groups(const State& state);

} // namespace EditorMenuItems
