#pragma once

#include <QString>
#include <QStringView>

// A value placed in a text that a shell runs: always between single quotes,
// each single quote in it written as '\'', so the program receives it byte for
// byte whatever it holds (quotes, line breaks, dollars, backquotes).
namespace ShellWord {

QString quoted(QStringView value);

} // namespace ShellWord
