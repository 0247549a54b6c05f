/*
 * Translates between file kinds and the desktop's per-type default applications. The queries
 * expand a kind into its content types and fold the answers into one; the two actions walk the
 * types, change each default and keep the map of former openers in Defaults in step. Each action
 * loads that map, edits it in memory and writes it back once at the end.
 */
#include "settings/default_openers.h"

#include "platform/default_apps.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

DefaultOpeners::DefaultOpeners(Defaults& defaults, QString ownId) : m_defaults(defaults), m_ownId(std::move(ownId)) {}

// A type with no default application counts as not ours.
bool DefaultOpeners::isThisApp(const std::optional<QString>& app) const
{
    return app && *app == m_ownId;
}

bool DefaultOpeners::opensHere(const FileKind& kind) const
{
    const QStringList types = kind.contentTypes();
    // The emptiness check is needed because all_of is true for an empty list, which would report a
    // kind without types as opening here.
    return !types.isEmpty() &&
           std::ranges::all_of(types, [this](const QString& type) { return isThisApp(DefaultApps::defaultFor(type)); });
}

QString DefaultOpeners::currentApp(const FileKind& kind) const
{
    // A set folds equal answers: two types that both open in one editor give its name, while one
    // with an editor and one with none give two entries and so "Several apps".
    QSet<QString> names;
    for (const QString& type : kind.contentTypes()) {
        const std::optional<QString> app = DefaultApps::defaultFor(type);
        names.insert(app ? DefaultApps::displayName(*app) : QStringLiteral("No app"));
    }
    return names.size() == 1 ? *names.begin() : QStringLiteral("Several apps");
}

// Types without a record are passed over. With three types, two recorded under the same
// application and one not recorded, the answer is that application; two different ones give none.
std::optional<QString> DefaultOpeners::formerApp(const FileKind& kind) const
{
    const QHash<QString, QString> former = formerDefaultApps();
    QSet<QString> apps;
    for (const QString& type : kind.contentTypes())
        if (former.contains(type))
            apps.insert(former.value(type));
    if (apps.size() != 1 || !DefaultApps::desktopFile(*apps.begin()))
        return std::nullopt;
    return *apps.begin();
}

QHash<QString, QString> DefaultOpeners::formerDefaultApps() const
{
    const QJsonObject object = m_defaults.objectValue(DefaultsKeys::formerDefaultApps).value_or(QJsonObject());
    QHash<QString, QString> former;
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        // One entry that is not a string makes the whole record count as empty.
        if (!entry.value().isString())
            return {};
        former.insert(entry.key(), entry.value().toString());
    }
    return former;
}

// Replaces the whole stored object, so callers pass the complete map and not just their changes.
void DefaultOpeners::store(const QHash<QString, QString>& former)
{
    QJsonObject object;
    for (auto entry = former.begin(); entry != former.end(); ++entry)
        object.insert(entry.key(), entry.value());
    m_defaults.setData(DefaultsKeys::formerDefaultApps, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<QString> DefaultOpeners::makeDefault(const QList<FileKind>& kinds)
{
    std::optional<QString> failure;
    QHash<QString, QString> former = formerDefaultApps();
    for (const FileKind& kind : kinds) {
        for (const QString& type : kind.contentTypes()) {
            // The former opener is recorded before the change is asked for,
            // so it stays recorded when the change fails.
            const std::optional<QString> app = DefaultApps::defaultFor(type);
            // This app is not recorded as its own predecessor. Without the check, a second
            // makeDefault() would overwrite the real former opener and "Back to" would lead to
            // Tavrin.
            if (app && !isThisApp(app))
                former.insert(type, *app);
            if (!DefaultApps::desktopFile(m_ownId)) {
                failure = QStringLiteral("The desktop wouldn't make Tavrin the app for %1: Tavrin's desktop entry "
                                         "is not installed on this computer.")
                              .arg(contentTypeName(type));
                continue;
            }
            if (auto set = DefaultApps::setDefault(type, m_ownId); !set)
                failure = QStringLiteral("The desktop wouldn't make Tavrin the app for %1: %2")
                              .arg(contentTypeName(type), set.error().message());
        }
    }
    store(former);
    return failure;
}

std::optional<QString> DefaultOpeners::giveBack(const FileKind& kind, const QString& app)
{
    std::optional<QString> failure;
    QHash<QString, QString> former = formerDefaultApps();
    for (const QString& type : kind.contentTypes()) {
        if (auto set = DefaultApps::setDefault(type, app); !set) {
            failure = QStringLiteral("The desktop wouldn't give %1 back to %2: %3")
                          .arg(contentTypeName(type), DefaultApps::displayName(app), set.error().message());
            continue;
        }
        // Reached when the desktop accepted the change. A refused type keeps its record, so giving
        // it back can be tried again.
        former.remove(type);
    }
    store(former);
    return failure;
}
