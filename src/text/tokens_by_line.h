#pragma once

#include "text/syntax.h"
#include "text/syntax_language.h"

#include <QList>
#include <QStringView>

// The syntax tokens of a whole text cut at its line starts, each piece stored
// under its line with its range counted from the line's start. Tokenizing the
// whole text keeps comments and strings that span lines coloured right.
QList<QList<Syntax::Token>> tokensByLine(QStringView text, const QList<qsizetype>& lineStarts,
                                         const SyntaxLanguage& language);
