#pragma once

#include "text/line_edits.h"
#include "text/text_range.h"

#include <QSet>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// How Return, Tab, a typed character and Backspace change a code text: pure
// functions of the text and the selection that answer one edit, or none for
// the text view's ordinary behaviour. Positions are UTF-16 code units; every
// character compared is one code unit.
namespace AutoIndent {

struct Edit {
    TextRange range;
    QString replacement;
    // Where the caret goes afterwards.
    qsizetype caret = 0;

    friend bool operator==(const Edit&, const Edit&) = default;
};

// The file's indent unit guessed from its first 5,000 lines: a tab when more
// lines start with a tab than with spaces, else the most common step between
// indented lines in spaces (the smaller on a tie), else four spaces.
QString indentUnit(QStringView text);

// Whether a line ending in ":" opens an indented block, as in Python.
enum class AfterColon { keepIndent, indent };

// Return: the line's indentation carried over, one unit deeper after an
// opening bracket (or a colon where the language indents after one), and an
// empty bracket pair split over three lines. Blanks after the caret go.
Edit newline(QStringView text, TextRange selection, QStringView unit, AfterColon afterColon);

// Tab with a space unit: spaces to the next multiple of the unit's width;
// none for a tab unit or a selection over several lines.
std::optional<Edit> tab(QStringView text, TextRange selection, QStringView unit);

// A closing bracket typed on a line of blanks takes the indentation of the
// line of its opener, looked for in the 50,000 characters above; with no
// opener, one indent unit less. The unit is asked for only then: guessing it
// reads thousands of lines, too many for every key.
std::optional<Edit> closingBracket(QStringView typed, QStringView text, TextRange selection,
                                   const std::function<QString()>& unit);

// Tab before a closing bracket or quote, after other text on the line: the
// caret steps over it.
std::optional<qsizetype> stepOver(QStringView text, TextRange selection);

// Brackets and quotes typed in pairs, around a selection, or over the closer
// that already follows.
std::optional<LineEdits::Edit> pairing(QStringView typed, QStringView text, TextRange selection,
                                       const QSet<QChar>& quotes);

// Backspace between an empty pair removes both.
std::optional<LineEdits::Edit> deletePair(QStringView text, TextRange selection, const QSet<QChar>& quotes);

} // namespace AutoIndent
