#pragma once

#include <QString>

// Values placed in shell text stand between single quotes, where the shell
// reads every character literally; a single quote inside a value closes the
// quotes, adds an escaped quote and opens them again ('\'').
namespace ShellQuote {

// The value with each single quote written as '\'', for a place in the text
// that already stands between single quotes.
QString escaped(const QString& value);

// The value between single quotes: one shell word, byte for byte.
QString quoted(const QString& value);

} // namespace ShellQuote
