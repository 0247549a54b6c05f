#pragma once

#include "text/grapheme_bounds.h"
#include "text/syntax_issue.h"
#include "text/text_range.h"

#include <QList>
#include <QStringView>

#include <optional>

// The stretch of `text` an issue underlines, given the starts of its lines:
// the exact span when the issue has one; else from a column the identifier
// there (or the one character); else the line from its first non-blank unit;
// in whole characters of `characters`, the bounds of `text`. None for a line
// that does not exist or has nothing to underline.
std::optional<TextRange> issueRange(const SyntaxIssue& issue, QStringView text, const QList<qsizetype>& lineStarts,
                                    const GraphemeBounds& characters);
