#include "lsp/lsp_hover.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> untrimmed(const JSON& contents)
{
    if (contents.object()) {
        const QString* value = contents.stringAt(u"value"_s);
        if (!value)
            return std::nullopt;
        if (const QString* language = contents.stringAt(u"language"_s))
            return u"```"_s + *language + u'\n' + *value + u"\n```"_s;
        return *value;
    }
    if (const JSON::Array* parts = contents.array()) {
        QStringList texts;
        for (const JSON& part : *parts) {
            if (auto text = untrimmed(part))
                texts.append(*text);
        }
        return texts.join(u"\n\n"_s);
    }
    if (const QString* text = contents.string())
        return *text;
    return std::nullopt;
}

} // namespace

std::optional<QString> LSPHover::text(const JSON* contents)
{
    if (!contents)
        return std::nullopt;
    auto text = untrimmed(*contents);
    if (!text)
        return std::nullopt;
    *text = text->trimmed();
    if (text->isEmpty())
        return std::nullopt;
    return text;
}
