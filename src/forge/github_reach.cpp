/*
 * Keeps which login goes with which repository, as one JSON object in the settings. Nothing is
 * cached: each call reads the stored map afresh, and a change writes the whole map back.
 */
#include "forge/github_reach.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/json_writer.h"

#include <QJsonObject>

GitHubReach::GitHubReach(Defaults& defaults) : m_defaults(defaults) {}

QString GitHubReach::reachKey(const QString& owner, const QString& name)
{
    // Lower case makes lookups ignore case, as GitHub does: `Acme/Site` and `acme/site` share one
    // entry.
    return (owner + u'/' + name).toLower();
}

QHash<QString, QString> GitHubReach::map() const
{
    QHash<QString, QString> map;
    const QJsonObject object = m_defaults.objectValue(DefaultsKeys::githubRepoLogins).value_or(QJsonObject());
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        // One value that is not text voids the whole map, not just its entry; the next `remember`
        // then stores its own entries alone.
        if (!entry.value().isString())
            return {};
        map.insert(entry.key(), entry.value().toString());
    }
    return map;
}

void GitHubReach::store(const QHash<QString, QString>& map) const
{
    QJsonObject object;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
        object.insert(entry.key(), entry.value());
    m_defaults.setData(DefaultsKeys::githubRepoLogins, JsonWriter::write(object).value_or(QByteArray("{}")));
}

std::optional<QString> GitHubReach::remembered(const RepoSlug& slug) const
{
    const QHash<QString, QString> logins = map();
    const auto found = logins.constFind(reachKey(slug.owner, slug.name));
    if (found == logins.cend())
        return std::nullopt;
    return *found;
}

void GitHubReach::remember(const QHash<QString, std::optional<QString>>& logins) const
{
    // Starts from the stored map, so repositories not named in `logins` keep their login; a name
    // without a login loses its entry.
    QHash<QString, QString> stored = map();
    for (auto entry = logins.cbegin(); entry != logins.cend(); ++entry) {
        const QString key = entry.key().toLower();
        if (entry.value())
            stored.insert(key, *entry.value());
        else
            stored.remove(key);
    }
    store(stored);
}

void GitHubReach::forget(const QString& login) const
{
    QHash<QString, QString> stored = map();
    // Compares the login exactly, case included, unlike the keys.
    stored.removeIf([&login](const auto& entry) { return entry.value() == login; });
    store(stored);
}
