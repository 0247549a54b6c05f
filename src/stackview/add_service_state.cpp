/*
 * Keeps the catalog and the filter text behind the add-service sheet and starts its adds. The
 * catalog is sorted once, at construction, so filtering only walks it and its results keep that
 * order. Filter edits and the progress of an add both reach the listener as changed().
 */
#include "stackview/add_service_state.h"

#include "platform/name_order.h"
#include "stack/registry_search.h"


#include <algorithm>

AddServiceState::AddServiceState(AccountEnvironment environment, QList<ServiceDef> catalog,
                                 std::function<void()> onDismiss, QObject* parent)
    : QObject(parent), m_add(std::move(environment), std::move(onDismiss)), m_catalog(std::move(catalog))
{
    const NameOrder order;
    std::ranges::stable_sort(m_catalog, [&order](const ServiceDef& a, const ServiceDef& b) { return order(a.name, b.name); });
    connect(&m_add, &AccountAdd::changed, this, &AddServiceState::changed);
}

void AddServiceState::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT changed();
}

QList<ServiceDef> AddServiceState::filtered() const
{
    const QString needle = RegistrySearch::trimmed(m_query).toLower();
    if (needle.isEmpty())
        return m_catalog;
    QList<ServiceDef> kept;
    // The name is lower-cased to match the needle, while the id is compared as stored. The query "
    // CLOUD " becomes "cloud" and keeps a platform named Example Cloud.
    for (const ServiceDef& platform : m_catalog)
        if (platform.name.toLower().contains(needle) || platform.id.contains(needle))
            kept.append(platform);
    return kept;
}

void AddServiceState::addOnlyMatch()
{
    const QList<ServiceDef> shown = filtered();
    if (shown.size() == 1)
        addPlatform(shown.first());
}

void AddServiceState::addPlatform(const ServiceDef& platform)
{
    // The write runs later, once a token is there, so it carries its own copy of the id rather
    // than a reference to the caller's platform.
    const QString id = platform.id;
    m_add.start(
        [id](const TavrinClient& client, const QUuid& user, const QObject* context, auto done) {
            client.addService(id, user, context, std::move(done));
        },
        AccountAdd::Duplicate::fails);
}

#include "moc_add_service_state.cpp"
