#pragma once

#include "lsp/json.h"

#include <QString>

#include <optional>

// The plain text of hover contents (and of documentation, which has the same
// forms): a MarkupContent's value, a MarkedString with a language as a fenced
// code block, a list of them with an empty line between, a string as it is.
// Trimmed; nothing when empty.
namespace LSPHover {

std::optional<QString> text(const JSON* contents);

} // namespace LSPHover
