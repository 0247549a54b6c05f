#pragma once

#include "lsp/lsp_range.h"

#include <QList>
#include <QUrl>

// A place in a file, such as where a definition lies.
struct LSPLocation {
    QUrl url;
    LSPRange range;

    // A Location ("uri", "range") or a LocationLink ("targetUri", with the
    // name's "targetSelectionRange" before the whole "targetRange"). Only file
    // addresses are places for this system.
    static std::optional<LSPLocation> from(const JSON* json);
    // The places of a definition answer: one, a list (undecodable entries left
    // out) or none.
    static QList<LSPLocation> list(const JSON& json);

    friend bool operator==(const LSPLocation&, const LSPLocation&) = default;
};
