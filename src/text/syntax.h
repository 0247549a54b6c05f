#pragma once

#include "text/syntax_kind.h"
#include "text/syntax_language.h"
#include "text/text_range.h"

#include <QList>
#include <QStringView>

// Cuts source text into coloured stretches in one forward pass over its UTF-16
// code units, driven by a language table. It does not parse: it marks
// comments, strings, numbers, markup tags and the words that the table or a
// look at their neighbours classifies, and leaves operators, punctuation,
// plain names and white space without a token. A pure function; any thread
// may call it.
namespace Syntax {

struct Token {
    TextRange range;
    SyntaxKind kind = SyntaxKind::keyword;

    bool operator==(const Token&) const = default;
};

// The tokens of `text` in ascending order of location, never overlapping.
// Markdown tables hand the text to the Markdown tokenizer.
QList<Token> tokenize(QStringView text, const SyntaxLanguage& language);

} // namespace Syntax
