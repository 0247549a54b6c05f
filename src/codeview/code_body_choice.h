#pragma once

#include <QString>

class CodeWorkspace;

// What the main pane shows under the tab bar: the selected file in the editor,
// rendered as markdown or previewed, a note in its place, or nothing at all.
struct CodeBodyChoice {
    enum class Kind { empty, note, editor, preview, markdown };

    Kind kind = Kind::empty;
    // The note's words, the previewed file's location, or the markdown text.
    QString text;

    // Reads the workspace's selected tab, checkout, scan and rendering choice.
    static CodeBodyChoice of(const CodeWorkspace& workspace);
    // Gives the selected tab's editor the keys, when the editor is what the
    // pane shows, so typing goes to the file in front of the user.
    static void focusEditor(CodeWorkspace& workspace);

    friend bool operator==(const CodeBodyChoice&, const CodeBodyChoice&) = default;
};
