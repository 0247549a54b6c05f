/*
 * Builds search addresses for package registries, sends the request and turns the different
 * answers into one list of hits. A search trims the query, checks its length, composes the address
 * from a setting or its default, and decodes the body by the registry's own keys once the
 * transport reports a status in the 200s. A fixed table beside this gives labels and coverage,
 * also for registries that cannot be searched. Apart from constant tables no state is kept, so
 * searches do not affect one another.
 */
#include "stack/registry_search.h"

#include "model/upgrade_json_fields.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/json_reader.h"
#include "platform/log.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {

struct RegistryEntry {
    QString key;
    QString label;
    RegistryCoverage coverage;
};

const QList<RegistryEntry>& registryTable()
{
    // Built on the first call and kept for the program's life, which is why registryEntry can hand
    // out pointers into it. Callers must not hold such a pointer to a copy of the list.
    static const QList<RegistryEntry> table{
        {u"npm"_s, u"npm"_s, RegistryCoverage::analyzed},
        {u"pypi"_s, u"PyPI"_s, RegistryCoverage::analyzed},
        {u"packagist"_s, u"Packagist"_s, RegistryCoverage::analyzed},
        {u"rubygems"_s, u"RubyGems"_s, RegistryCoverage::unbuilt},
        {u"cargo"_s, u"Cargo"_s, RegistryCoverage::unbuilt},
        {u"nuget"_s, u"NuGet"_s, RegistryCoverage::unbuilt},
        {u"go"_s, u"Go"_s, RegistryCoverage::unbuilt},
        {u"wordpress"_s, u"WordPress"_s, RegistryCoverage::unanalyzable},
        {u"runtime"_s, u"Runtime"_s, RegistryCoverage::unanalyzable},
    };
    return table;
}

const RegistryEntry* registryEntry(const QString& key)
{
    const auto found = std::ranges::find(registryTable(), key, &RegistryEntry::key);
    // Null stands for an unknown key, and both label and coverage test for it before reading the
    // entry.
    return found != registryTable().cend() ? &*found : nullptr;
}

// A searchable registry's setting, its public default and its search path
// before and after the query.
struct SearchEndpoint {
    // Both are views that own no text, so what they point at must outlive the endpoint.
    QStringView setting;
    QStringView fallback;
    QString beforeQuery;
    QString afterQuery;
};

std::optional<SearchEndpoint> searchEndpoint(const QString& registry)
{
    using namespace DefaultsKeys;
    if (registry == u"npm"_s)
        return SearchEndpoint{npmSearchURL, npmSearchURLAbsent, u"-/v1/search?text="_s, u"&size=10"_s};
    if (registry == u"packagist"_s)
        return SearchEndpoint{packagistSearchURL, packagistSearchURLAbsent, u"search.json?q="_s, u"&per_page=10"_s};
    if (registry == u"rubygems"_s)
        return SearchEndpoint{rubygemsSearchURL, rubygemsSearchURLAbsent, u"api/v1/search.json?query="_s, u"&page=1"_s};
    if (registry == u"cargo"_s)
        return SearchEndpoint{cargoSearchURL, cargoSearchURLAbsent, u"api/v1/crates?q="_s, u"&per_page=10"_s};
    if (registry == u"nuget"_s)
        return SearchEndpoint{nugetSearchURL, nugetSearchURLAbsent, u"query?q="_s, u"&take=10"_s};
    if (registry == u"wordpress"_s)
        return SearchEndpoint{wordpressSearchURL, wordpressSearchURLAbsent,
                              u"plugins/info/1.2/?action=query_plugins&request[search]="_s, u"&request[per_page]=10"_s};
    // "pypi", "go" and "runtime" end here: they are in the table, yet have no search address.
    return std::nullopt;
}

QString baseAddress(const SearchEndpoint& endpoint, const Defaults& defaults)
{
    const std::optional<QString> stored = defaults.stringValue(endpoint.setting);
    const QUrl url(stored.value_or(QString()));
    // A stored address counts only with an http or https scheme and a host; anything else falls
    // back to the default. The slash is added because the search paths are relative: a base ending
    // in "/npm" becomes "/npm/" and then "/npm/-/v1/search?text=". The default is returned as it
    // stands, so it must bring its own slash.
    if (stored && url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s) && !url.host().isEmpty())
        return stored->endsWith(u'/') ? *stored : *stored + u'/';
    return endpoint.fallback.toString();
}

bool isQueryBlank(QChar c)
{
    // The space separator category includes the no-break space and the ideographic space, but not
    // line breaks, which therefore stay in the query.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QString RegistrySearch::trimmed(const QString& query)
{
    QStringView text(query);
    while (!text.isEmpty() && isQueryBlank(text.front()))
        text = text.sliced(1);
    // Works on what the first loop left, so a query of blanks alone is already empty here and the
    // result is an empty string.
    while (!text.isEmpty() && isQueryBlank(text.back()))
        text.chop(1);
    return text.toString();
}

bool RegistrySearch::isLongEnough(const QString& trimmedQuery)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmedQuery);
    qsizetype count = 0;
    // Each step moves to the end of one visible character and gives -1 at the end of the text. An
    // "e" followed by a combining accent counts one and is too short, while "ab" counts two.
    // Stopping at two spares walking through a long query.
    while (count < 2 && graphemes.toNextBoundary() != -1)
        ++count;
    return count >= 2;
}

namespace {

// The items under a required array, each decoded to a hit by `read`; none when
// the array or any item does not decode.
std::optional<QList<RegistryHit>> readItems(const QJsonValue& items,
                                            const std::function<std::optional<RegistryHit>(const QJsonObject&)>& read)
{
    // The object test comes first because toObject turns any other value into an empty object,
    // which would hide a malformed item from `read`.
    return UpgradeJsonFields::decodeList<RegistryHit>(
        items, [&read](const QJsonValue& item) { return item.isObject() ? read(item.toObject()) : std::nullopt; });
}

// An item with a required name key and an optional description key.
std::function<std::optional<RegistryHit>(const QJsonObject&)>
namedItem(const QString& registry, QLatin1StringView nameKey, QLatin1StringView summaryKey)
{
    // Captures by copy, since the function outlives this call. The two keys are copied as views,
    // so they must come from text that lasts, such as literals.
    return [=](const QJsonObject& item) -> std::optional<RegistryHit> {
        const auto name = UpgradeJsonFields::requiredText(item, nameKey);
        const auto summary = UpgradeJsonFields::optionalText(item, summaryKey);
        // A description that is missing is fine and becomes an empty summary; one that does not
        // decode rejects the item, and with it the whole list.
        if (!name.ok || !summary.ok)
            return std::nullopt;
        return RegistryHit{name.value, registry, summary.value.value_or(QString())};
    };
}

// Plugins without a slug are left out; the summary is the plugin's name, else
// its short description.
std::optional<QList<RegistryHit>> wordpressPlugins(const QJsonValue& plugins, const QString& registry)
{
    if (!plugins.isArray())
        return std::nullopt;
    QList<RegistryHit> found;
    for (const QJsonValue& item : plugins.toArray()) {
        using namespace UpgradeJsonFields;
        const QJsonObject plugin = item.toObject();
        const auto slug = optionalText(plugin, "slug"_L1);
        const auto name = optionalText(plugin, "name"_L1);
        const auto description = optionalText(plugin, "short_description"_L1);
        // One malformed plugin discards all the hits, whereas a plugin that merely lacks a slug is
        // passed over and the rest are kept.
        if (!item.isObject() || !slug.ok || !name.ok || !description.ok)
            return std::nullopt;
        if (slug.value)
            found.append(
                RegistryHit{*slug.value, registry, name.value.value_or(description.value.value_or(QString()))});
    }
    return found;
}

} // namespace

const QStringList RegistrySearch::searchable{u"npm"_s,   u"packagist"_s, u"rubygems"_s,
                                             u"cargo"_s, u"nuget"_s,     u"wordpress"_s};
// Must stay below `searchable`: statics in one source file are initialised in the order of their
// definitions, and this one reads the other.
const QStringList RegistrySearch::registries = RegistrySearch::searchable + QStringList{u"pypi"_s, u"go"_s};

QString RegistrySearch::label(const QString& registry)
{
    const RegistryEntry* entry = registryEntry(registry);
    return entry ? entry->label : registry;
}

std::optional<RegistryCoverage> RegistrySearch::coverage(const QString& registry)
{
    const RegistryEntry* entry = registryEntry(registry);
    return entry ? std::optional(entry->coverage) : std::nullopt;
}

std::optional<QUrl> RegistrySearch::searchURL(const QString& query, const QString& registry, const Defaults& defaults)
{
    const std::optional<SearchEndpoint> endpoint = searchEndpoint(registry);
    if (!endpoint)
        return std::nullopt;
    // Only the query is percent-encoded, so its own separators cannot end the value: for npm,
    // "a&b" gives "text=a%26b&size=10".
    const QByteArray address = (baseAddress(*endpoint, defaults) + endpoint->beforeQuery).toUtf8() +
                               QUrl::toPercentEncoding(query) + endpoint->afterQuery.toUtf8();
    // Takes the bytes as already encoded, so the "%26" of a query is not encoded a second time.
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

QList<RegistryHit> RegistrySearch::hits(const QByteArray& body, const QString& registry)
{
    // Rubygems answers with a list, the others with an object.
    const QJsonValue document = JsonReader::read(body, {.top = JsonReader::Top::ObjectOrArray}).value_or(QJsonValue());
    // Empty when the body is a list or could not be read; the lookups below then find no array and
    // lead to no hits.
    const QJsonObject top = document.toObject();
    std::optional<QList<RegistryHit>> found;
    if (registry == u"npm"_s) {
        // npm wraps every hit in an outer object, with the name and description one level down
        // under "package".
        found = readItems(top.value("objects"_L1), [&registry](const QJsonObject& object) {
            const QJsonValue package = object.value("package"_L1);
            return package.isObject() ? namedItem(registry, "name"_L1, "description"_L1)(package.toObject())
                                      : std::nullopt;
        });
    } else if (registry == u"packagist"_s) {
        found = readItems(top.value("results"_L1), namedItem(registry, "name"_L1, "description"_L1));
    } else if (registry == u"rubygems"_s) {
        found = readItems(document.isArray() ? document : QJsonValue(), namedItem(registry, "name"_L1, "info"_L1));
        // The RubyGems address asks for a page without giving a size, so the cut is made here. The
        // minimum is needed because `first` must not be asked for more than there is: 30 hits
        // become 10, 7 stay 7.
        if (found)
            *found = found->first(std::min<qsizetype>(found->size(), 10));
    } else if (registry == u"cargo"_s) {
        found = readItems(top.value("crates"_L1), namedItem(registry, "name"_L1, "description"_L1));
    } else if (registry == u"nuget"_s) {
        found = readItems(top.value("data"_L1), namedItem(registry, "id"_L1, "description"_L1));
    } else if (registry == u"wordpress"_s) {
        found = wordpressPlugins(top.value("plugins"_L1), registry);
    }
    // An unknown registry and a body that does not decode both leave `found` unset and end as the
    // same empty list.
    return found.value_or(QList<RegistryHit>());
}

void RegistrySearch::search(const QString& query, const QString& registry, HTTPTransport& transport,
                            const Defaults& defaults, QObject* context, std::function<void(Answer)> done,
                            std::chrono::milliseconds limit)
{
    const QString text = trimmed(query);
    const std::optional<QUrl> url = isLongEnough(text) ? searchURL(text, registry, defaults) : std::nullopt;
    if (!url) {
        // Runs before search returns, without the transport, so a caller must be ready for the
        // answer when it makes the call.
        done({});
        return;
    }
    // The handler owns its copy of the registry and the callback, because the caller's may be gone
    // when the answer arrives.
    transport.send({.url = *url, .timeout = limit}, context,
                   [registry, done = std::move(done)](std::expected<HTTPTransport::Response, TransportError> answer) {
                       // The status may be read only once an answer is known to exist. A 404 ends
                       // as `Unanswered`, while a 200 with an unreadable body goes on to `hits`
                       // and ends as an empty list.
                       if (!answer || answer->status < 200 || answer->status > 299) {
                           // The network's failures are logged where they happen.
                           if (answer)
                               qCWarning(lcNetwork).noquote()
                                   << "The" << registry << "search answered" << answer->status;
                           done(std::unexpected(Unanswered{}));
                           return;
                       }
                       done(hits(answer->body, registry));
                   });
}
