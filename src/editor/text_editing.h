#pragma once

#include "editor/editor_buffer.h"
#include "text/line_edits.h"
#include "text/syntax_language.h"
#include "text/text_range.h"

#include <QString>

#include <optional>

class TextGeometry;
class TextRows;
struct DiffEditorStyle;

// What the caret's moves and the typing rules do to the text view: select,
// scroll an offset into sight, and edit, as a line command or as typing.
class TextEditing {
public:
    // What they read of the text view as it is.
    struct Reads {
        const EditorBuffer& buffer;
        const TextRows& rows;
        const TextGeometry& geometry;
        const DiffEditorStyle& style;
        const std::optional<SyntaxLanguage>& language;
        const bool& editable;
        // An input method's composition under way at the caret.
        const QString& preedit;
    };

    virtual void select(EditorBuffer::Selection selection) = 0;
    virtual void ensureVisible(qsizetype offset) = 0;
    virtual void applyLineEdit(const LineEdits::Edit& edit, const QString& name) = 0;
    virtual void insertTyped(TextRange range, const QString& replacement, EditorBuffer::Selection after) = 0;

protected:
    ~TextEditing() = default;
};
