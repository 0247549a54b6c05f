#pragma once

#include "text/syntax_language.h"
#include "text/text_range.h"

#include <QString>
#include <QStringView>

#include <optional>

// The editor's line commands: indent and outdent, move, duplicate, comment and
// delete whole lines. Each is a pure function of the text and the selection
// that answers one edit, or none when there is nothing to do. Positions are
// UTF-16 code units of the text.
//
// The selected lines of a selection run from the start of the line holding
// its first character to the end of the line holding its last, line feed
// included. A selection that ends right after a line feed leaves the next
// line out; a caret selects its own line.
namespace LineEdits {

struct Edit {
    // The part of the old text to replace.
    TextRange range;
    QString replacement;
    // What to select once the replacement is in place.
    TextRange selection;

    friend bool operator==(const Edit&, const Edit&) = default;
};

enum class Direction { up, down };

// Puts the unit in front of every selected line that is not blank.
Edit indent(QStringView text, TextRange selection, QStringView unit);

// Takes one leading tab, or else up to a unit's width of leading spaces, off
// every selected line; none when no line has any.
std::optional<Edit> outdent(QStringView text, TextRange selection, QStringView unit);

// Swaps the selected lines with the line above or below, selection included;
// none at the first line (up) or the last (down).
std::optional<Edit> moveLines(QStringView text, TextRange selection, Direction direction);

// Copies a part of a line right after itself, or whole lines (for a caret or
// a selection of whole lines) below themselves.
Edit duplicate(QStringView text, TextRange selection);

// Comments or uncomments the selected lines with the line marker or, when
// there is none, the block pair; none for blank lines or without markers.
std::optional<Edit> toggleComment(QStringView text, TextRange selection, const std::optional<QString>& lineMarker,
                                  const std::optional<SyntaxLanguage::BlockComment>& blockPair);

Edit deleteLines(QStringView text, TextRange selection);

// Whether the selection starts at a line start and ends at the end of its
// last line, with or without that line's feed.
bool coversWholeLines(QStringView text, TextRange selection);

} // namespace LineEdits
