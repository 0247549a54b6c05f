#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The rules of the go-to-line field.
namespace GoToLine {

// "Go to line" without a count (no editor view), else "Go to line (1–N)".
QString prompt(int lineCount);

// The typed text as a line number: tabs and space separators trimmed, then an
// optional sign and decimal digits only, within a signed 64-bit integer.
// Nothing for anything else ("12:5", "7a", a lone sign, an overflow, blank).
std::optional<qint64> typedLine(QStringView text);

// A typed number as the editor's line argument: numbers past either end of
// an int are brought to it, as the editor clamps to its lines anyway.
int editorLine(qint64 line);

} // namespace GoToLine
