#pragma once

#include "text/syntax_kind.h"
#include "text/text_range.h"

#include <QString>

// The declarations of the open file, as the editor's outline lists them.
namespace SymbolOutline {

struct Symbol {
    QString name;
    SyntaxKind kind = SyntaxKind::property;
    // Counted from 1.
    int line = 1;
    // Within the line: the column of the name's start from 0, and its length.
    TextRange range;

    friend bool operator==(const Symbol&, const Symbol&) = default;
};

} // namespace SymbolOutline
