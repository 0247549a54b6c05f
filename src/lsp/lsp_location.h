#pragma once

#include "lsp/lsp_places.h"
#include "lsp/lsp_range.h"

#include <QList>
#include <QUrl>

// A place in a file, such as where a definition lies.
struct LSPLocation {
    QUrl url;
    // As the server sent it, in its lines.
    LSPRange range;
    // Where that lies in the editor's lines of the file, a range over several
    // lines covering no columns; filled in by the language server's client.
    LSPPlaces::Stretch place;

    // A Location ("uri", "range") or a LocationLink ("targetUri", with the
    // name's "targetSelectionRange" before the whole "targetRange"). Only file
    // addresses are places for this system.
    static std::optional<LSPLocation> from(const JSON* json);
    // The places of a definition answer: one, a list (undecodable entries left
    // out) or none.
    static QList<LSPLocation> list(const JSON& json);

    friend bool operator==(const LSPLocation&, const LSPLocation&) = default;
};
