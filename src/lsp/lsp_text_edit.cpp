#include "lsp/lsp_text_edit.h"

using namespace Qt::StringLiterals;

std::optional<LSPTextEdit> LSPTextEdit::from(const JSON* json)
{
    const QString* newText = json ? json->stringAt(u"newText"_s) : nullptr;
    if (!newText)
        return std::nullopt;
    for (const QString& key : {u"range"_s, u"replace"_s, u"insert"_s}) {
        if (const auto range = LSPRange::from(json->find(key)))
            return LSPTextEdit{*range, *newText};
    }
    return std::nullopt;
}
