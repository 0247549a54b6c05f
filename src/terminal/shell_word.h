#pragma once

#include <QString>
#include <QStringView>

// A value placed in a text that a shell runs: always between single quotes,
// where the shell reads every character literally; each single quote in it is
// written as '\'' (close the quotes, an escaped quote, open them again), so the
// program receives it byte for byte whatever it holds (quotes, line breaks,
// dollars, backquotes).
namespace ShellWord {

// The value with each single quote written as '\'', for a place in the text
// that already stands between single quotes.
QString escaped(QStringView value);

// The value between single quotes: one shell word.
QString quoted(QStringView value);

} // namespace ShellWord
