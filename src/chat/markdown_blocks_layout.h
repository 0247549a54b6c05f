#pragma once

#include "chat/chat_picture.h"
#include "text/chat_markdown.h"
#include "ui/look.h"

#include <QString>

#include <vector>

// The markdown blocks of an agent's reply as drawn: headings, paragraphs and
// list items wrap at the width; code blocks, tables and tool output keep their
// lines whole and scroll sideways in boxes of their own; quotes carry a bar for
// every level. Every text of it can be selected.
namespace MarkdownBlocksLayout {

ChatPicture layout(const QString& markdown, const Look& look, double width);

// How far a list item moves right per level: five spaces of the monospaced
// face at the reply's size.
double indentUnit(double scale);

} // namespace MarkdownBlocksLayout
