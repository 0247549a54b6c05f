#pragma once

#include "text/syntax.h"

#include <QList>
#include <QStringView>

// Colours Markdown line by line with regular expressions: code fences, the
// lines inside them and code spans as `string`, heading lines as `keyword`,
// list and quote markers as `tag`, bold and italic stretches as `constant` and
// link targets as `property`. A pure function; any thread may call it.
namespace MarkdownTokenizer {

// The tokens of `text` in ascending order of location.
QList<Syntax::Token> tokenize(QStringView text);

} // namespace MarkdownTokenizer
