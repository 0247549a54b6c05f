#pragma once

#include "lsp/json.h"
#include "lsp/lsp_text_edit.h"

#include <QList>
#include <QString>

#include <optional>

// One completion offered by a language server, as the editor ranks, shows,
// inserts and later resolves it. Decoding is lenient: a member of the wrong
// type counts as absent; only a missing text label drops an item.
struct CompletionItem {
    QString label;
    // The protocol's completion item kind (2 method, 3 function, ...).
    std::optional<qint64> kind;
    std::optional<QString> detail;
    std::optional<QString> description;
    std::optional<QString> documentation;
    std::optional<QString> sortText;
    std::optional<QString> filterText;
    std::optional<QString> insertText;
    bool isSnippet = false;
    std::optional<LSPTextEdit> textEdit;
    QList<LSPTextEdit> additionalEdits;
    bool preselect = false;
    bool deprecated = false;
    // The item as the server sent it (with the list's default "data" added when
    // it has none), sent back unchanged to resolve it.
    JSON raw;

    // One item, under the list's "itemDefaults" when there are any; nothing
    // unless `json` is an object with a text "label".
    static std::optional<CompletionItem> from(const JSON& json, const JSON* defaults = nullptr);

    struct List {
        QList<CompletionItem> items;
        bool isIncomplete = false;
    };
    // The answer of a completion request: a list of items, or an object with
    // "items", "itemDefaults" and "isIncomplete". Undecodable items are left out.
    static List list(const JSON& result);

    friend bool operator==(const CompletionItem&, const CompletionItem&) = default;
};
