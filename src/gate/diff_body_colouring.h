#pragma once

#include "gate/diff_hunk.h"
#include "text/syntax.h"
#include "text/syntax_language.h"

#include <QList>

// The syntax tokens of every line of a file's hunks, at the index of the
// line's id, each range counted from its line's start. Each hunk is tokenized
// as one text, its context, removed and added lines joined in their diff
// order, so a comment or string that spans lines colours them all. A pure
// function; any thread may call it.
QList<QList<Syntax::Token>> colourDiffLines(const QList<DiffHunk>& hunks, const SyntaxLanguage& language);
