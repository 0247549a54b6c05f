#pragma once

#include "text/chat_markdown.h"

#include <QColor>
#include <QString>

#include <optional>

// Inline markdown as rich text for a label: emphasis, strong emphasis,
// strikethrough, code in the monospaced face and the kept links as anchors.
// Every character of the text is escaped, so nothing in it becomes markup,
// and no image or other outside resource is ever named.
namespace InlineHtml {

struct Options {
    QColor linkColour;
    // Pixels from line to line; none keeps the font's own.
    std::optional<double> lineHeight;
};

QString html(const ChatMarkdown::InlineText& text, const Options& options);

} // namespace InlineHtml
