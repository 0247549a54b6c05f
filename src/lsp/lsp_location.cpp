#include "lsp/lsp_location.h"

using namespace Qt::StringLiterals;

std::optional<LSPLocation> LSPLocation::from(const JSON* json)
{
    if (!json || !json->object())
        return std::nullopt;
    const QString* address = json->stringAt(u"uri"_s);
    if (!address)
        address = json->stringAt(u"targetUri"_s);
    if (!address)
        return std::nullopt;
    const QUrl url(*address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"file"_s)
        return std::nullopt;
    for (const QString& key : {u"targetSelectionRange"_s, u"range"_s, u"targetRange"_s}) {
        if (const auto range = LSPRange::from(json->find(key)))
            return LSPLocation{url, *range};
    }
    return std::nullopt;
}

QList<LSPLocation> LSPLocation::list(const JSON& json)
{
    QList<LSPLocation> locations;
    if (const JSON::Array* elements = json.array()) {
        for (const JSON& element : *elements) {
            if (auto location = from(&element))
                locations.append(std::move(*location));
        }
    } else if (auto location = from(&json)) {
        locations.append(std::move(*location));
    }
    return locations;
}
