#pragma once

#include "lsp/lsp_position.h"
#include "text/text_range.h"

// A protocol range; the end is exclusive.
struct LSPRange {
    LSPPosition start;
    LSPPosition end;

    // The stretch of text the range covers, clamped into the text; an end
    // before the start gives an empty stretch at the start.
    TextRange textRange(const LSPLineTable& lines) const;

    JSON json() const;
    // An object whose "start" and "end" are positions; nothing otherwise.
    static std::optional<LSPRange> from(const JSON* json);

    friend bool operator==(const LSPRange&, const LSPRange&) = default;
};
