/*
 * Holds the state behind the services screen and reports through one signal, changed, when part of
 * it may look different. Rows come from the model cache through stored(), which filters and sorts
 * them, and shown() lays a pending drag order over them. The title, worst level, content and
 * opened platform are worked out from shown() on demand, so none of them can go stale. A drag runs
 * through startDrag, dragEntered and then drop or cancelDrag; only drop writes to the account.
 */
#include "stackview/tavrin_services_state.h"

#include "account/tavrin_client.h"
#include "model/tavrin_service.h"
#include "platform/name_order.h"
#include "platform/store/model_context.h"
#include "status/service_watch.h"
#include "time/time_keeper.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

TavrinServicesState::TavrinServicesState(ModelContext& caches, ServiceWatch& watch, AccountEnvironment environment,
                                         std::optional<QSet<QString>> projects, QObject* parent)
    : QObject(parent), m_caches(caches), m_watch(watch), m_environment(std::move(environment)),
      m_projects(std::move(projects))
{
    connect(&m_caches, &ModelContext::changed, this, &TavrinServicesState::cachesChanged);
    // Watch and sign-in signals are passed straight on, as nothing they report is copied here. A
    // cache change goes through cachesChanged() first, because it can end the pending order.
    connect(&m_watch, &ServiceWatch::statesChanged, this, &TavrinServicesState::changed);
    connect(&m_watch, &ServiceWatch::checkedAtChanged, this, &TavrinServicesState::changed);
    connect(&m_watch, &ServiceWatch::isCheckingChanged, this, &TavrinServicesState::changed);
    if (m_environment.auth)
        connect(m_environment.auth, &SupabaseAuth::phaseChanged, this, &TavrinServicesState::changed);
}

// A change that touched no service row is ignored. During a drag or a write the pending order is
// kept, since shown() fits it to the new rows.
void TavrinServicesState::cachesChanged()
{
    const auto& touched = m_caches.touchedObjects();
    if (std::ranges::none_of(touched, [](const ModelObject* object) {
            return &object->entity() == &TavrinService::entityDescription();
        }))
        return;
    // The refreshed rows carry the written order: the screen follows them.
    if (!m_writing && !m_dragging)
        m_pending.reset();
    Q_EMIT changed();
}

QList<ServiceSnapshot> TavrinServicesState::stored() const
{
    const auto records = m_caches.fetch<TavrinService>();
    if (!records)
        return {};
    QList<ServiceSnapshot> snapshots;
    for (const TavrinService* record : *records) {
        if (record->isDeleted())
            continue;
        // One shared project key is enough: with a and b wanted, a row on b and c stays, while a
        // row on c alone, or on no project, is left out.
        if (m_projects &&
            std::ranges::none_of(record->projects(), [this](const QString& key) { return m_projects->contains(key); }))
            continue;
        snapshots.append(ServiceSnapshot(*record));
    }
    const NameOrder order;
    const QHash<QString, ServiceDef>& catalog = ServiceDef::byID();
    // A service ID missing from the catalog sorts by the ID itself.
    const auto nameOf = [&catalog](const ServiceSnapshot& snapshot) {
        const auto entry = catalog.constFind(snapshot.serviceID);
        return entry == catalog.cend() ? snapshot.serviceID : entry->name;
    };
    // Names only break ties between equal places: Zed at 1, Mid at 0 and Abc at 1 come out as Mid,
    // Abc, Zed. Rows equal in both keep the order they were fetched in.
    std::ranges::stable_sort(snapshots, [&](const ServiceSnapshot& a, const ServiceSnapshot& b) {
        if (a.sortOrder != b.sortOrder)
            return a.sortOrder < b.sortOrder;
        return order(nameOf(a), nameOf(b));
    });
    return snapshots;
}

QList<ServiceSnapshot> TavrinServicesState::shown() const
{
    if (!m_pending)
        return stored();
    // The pending order, over the rows as they stand now: a platform gone
    // since drops out, one added since comes last.
    const QList<ServiceSnapshot> rows = stored();
    QList<ServiceSnapshot> ordered;
    // Only the IDs of the pending snapshots count. The rows appended are the fresh ones, so cards
    // show current data even in the middle of a drag.
    for (const ServiceSnapshot& pending : *m_pending) {
        const auto row = std::ranges::find(rows, pending.id, &ServiceSnapshot::id);
        if (row != rows.end())
            ordered.append(*row);
    }
    for (const ServiceSnapshot& row : rows)
        if (std::ranges::find(ordered, row.id, &ServiceSnapshot::id) == ordered.end())
            ordered.append(row);
    return ordered;
}

QList<ServiceDef> TavrinServicesState::unwatched() const
{
    // Reads the live rows directly and not through stored(), so that on a narrowed screen a
    // platform watched for other projects is not offered as unwatched.
    QSet<QString> watched;
    if (const auto records = m_caches.fetch<TavrinService>())
        for (const TavrinService* record : *records)
            if (!record->isDeleted())
                watched.insert(record->serviceID());
    QList<ServiceDef> left;
    for (const ServiceDef& entry : ServiceDef::catalog())
        if (!watched.contains(entry.id))
            left.append(entry);
    return left;
}

std::optional<ServiceState> TavrinServicesState::stateOf(const ServiceSnapshot& snapshot) const
{
    // Health is keyed by service ID, while opening and dragging go by the row's own ID.
    const auto state = m_watch.states().constFind(snapshot.serviceID);
    if (state == m_watch.states().cend())
        return std::nullopt;
    return *state;
}

ServiceIndicator TavrinServicesState::worst() const
{
    QList<ServiceIndicator> levels;
    for (const ServiceSnapshot& snapshot : shown())
        if (const auto state = stateOf(snapshot))
            levels.append(state->indicator);
    return levels.isEmpty() ? ServiceIndicator::unknown : ::worst(levels);
}

QString TavrinServicesState::title() const
{
    return shown().isEmpty() ? u"Nothing watched"_s : label(worst());
}

std::optional<QString> TavrinServicesState::checkedText(const QDateTime& now, const Calendar& calendar) const
{
    const std::optional<QDateTime> checkedAt = m_watch.checkedAt();
    if (!checkedAt)
        return std::nullopt;
    return u"checked "_s + TimeKeeper::dayLabel(*checkedAt, now, calendar).toLower();
}

TavrinServicesState::Content TavrinServicesState::content() const
{
    // Cached rows win over the sign-in phase: with rows to show, the grid appears even when signed
    // out. For an empty screen the sign-in test comes first, so the other two messages appear only
    // to a signed-in user.
    const bool empty = shown().isEmpty();
    const bool signedIn = m_environment.auth && m_environment.auth->phase().kind == SupabaseAuth::Phase::Kind::signedIn;
    if (empty && !signedIn)
        return Content::signedOut;
    if (empty && m_projects)
        return Content::noneOnProject;
    return empty ? Content::empty : Content::grid;
}

std::optional<ServiceSnapshot> TavrinServicesState::opened() const
{
    if (!m_openedID)
        return std::nullopt;
    // Looked up afresh on each call, so the overlay goes when its row does. The ID itself stays
    // set until closeOpened(), and a row that returns under it counts as opened again.
    const QList<ServiceSnapshot> platforms = shown();
    const auto found = std::ranges::find(platforms, *m_openedID, &ServiceSnapshot::id);
    return found == platforms.end() ? std::nullopt : std::optional(*found);
}

TavrinServicesState::Overlay TavrinServicesState::overlay() const
{
    // An opened platform hides the adding overlay without clearing m_adding, so that overlay shows
    // again once the platform is closed.
    if (opened())
        return Overlay::platform;
    return m_adding ? Overlay::adding : Overlay::none;
}

void TavrinServicesState::open(const QUuid& id)
{
    m_openedID = id;
    Q_EMIT changed();
}

void TavrinServicesState::closeOpened()
{
    if (!m_openedID)
        return;
    m_openedID.reset();
    Q_EMIT changed();
}

void TavrinServicesState::setAdding(bool adding)
{
    if (m_adding == adding)
        return;
    m_adding = adding;
    Q_EMIT changed();
}

std::optional<QList<ServiceSnapshot>> TavrinServicesState::moved(const QList<ServiceSnapshot>& ordered,
                                                                 const ServiceSnapshot& dragged,
                                                                 const ServiceSnapshot& target)
{
    if (dragged.id == target.id)
        return std::nullopt;
    const auto from = std::ranges::find(ordered, dragged.id, &ServiceSnapshot::id);
    const auto to = std::ranges::find(ordered, target.id, &ServiceSnapshot::id);
    if (from == ordered.end() || to == ordered.end())
        return std::nullopt;
    // The target's index is taken before the removal, which gives the two directions their sides.
    // In A B C D, A onto C removes A and inserts at 2, giving B C A D; D onto B inserts at 1,
    // giving A D B C.
    const qsizetype toIndex = to - ordered.begin();
    QList<ServiceSnapshot> result = ordered;
    result.removeAt(from - ordered.begin());
    result.insert(toIndex, dragged);
    return result;
}

void TavrinServicesState::startDrag(const ServiceSnapshot& snapshot)
{
    if (!canDrag())
        return;
    m_dragging = snapshot;
    m_dragBase = stored();
    m_pending.reset();
    Q_EMIT changed();
}

void TavrinServicesState::dragEntered(const ServiceSnapshot& target)
{
    if (!m_dragging)
        return;
    // Each pass starts from m_dragBase, so earlier passes leave no trace. In A B C, A over C gives
    // B C A, and then over B gives B A C; moving on from the pending order would give A B C. Over
    // the dragged card itself there is no new order, and the last one stays.
    const auto order = moved(m_dragBase, *m_dragging, target);
    if (!order || order == m_pending)
        return;
    m_pending = order;
    Q_EMIT changed();
}

void TavrinServicesState::cancelDrag()
{
    if (!m_dragging)
        return;
    m_dragging.reset();
    m_pending.reset();
    Q_EMIT changed();
}

void TavrinServicesState::drop()
{
    if (!m_dragging)
        return;
    // m_pending outlives the drag here, so shown() still gives the dropped order. If no other card
    // was passed, m_pending is empty, both lists match and nothing is written.
    m_dragging.reset();
    const QList<ServiceSnapshot> order = shown();
    const bool same = std::ranges::equal(order, stored(), {}, &ServiceSnapshot::id, &ServiceSnapshot::id);
    if (same || !m_environment.auth || !m_environment.transport) {
        m_pending.reset();
        Q_EMIT changed();
        return;
    }
    // Set before the signal and the request, so canDrag() already refuses a new drag when
    // listeners react.
    m_writing = true;
    m_failure.reset();
    Q_EMIT changed();
    // The reply may come after the screen is gone. The callback holds its own copy of refresh,
    // which runs even then, and tests self before touching a member.
    const QPointer<TavrinServicesState> self(this);
    // The write belongs to the session, not the screen: left midway, the
    // account would hold half an order. A failure may have written some
    // places before it, so the stack is read again either way.
    TavrinClient(*m_environment.auth, *m_environment.transport)
        .setServiceOrder(order, m_environment.auth,
                         [self, refresh = m_environment.actions.refresh](std::expected<void, SupabaseError> written) {
                             refresh();
                             if (!self)
                                 return;
                             self->m_writing = false;
                             if (!written) {
                                 self->m_failure =
                                     u"The new order was not saved: "_s + self->m_environment.problem(written.error());
                                 self->m_pending.reset();
                             }
                             Q_EMIT self->changed();
                         });
}

#include "moc_tavrin_services_state.cpp"
