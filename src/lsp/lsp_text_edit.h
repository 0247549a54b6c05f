#pragma once

#include "lsp/lsp_range.h"

#include <QString>

// A replacement of a protocol range, as completions carry them.
struct LSPTextEdit {
    LSPRange range;
    QString newText;

    // A TextEdit or an InsertReplaceEdit (whose replace range wins over its
    // insert range; a plain "range" wins over both); nothing without a string
    // "newText" or a usable range.
    static std::optional<LSPTextEdit> from(const JSON* json);

    friend bool operator==(const LSPTextEdit&, const LSPTextEdit&) = default;
};
