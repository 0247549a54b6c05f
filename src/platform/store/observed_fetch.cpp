#include "platform/store/observed_fetch.h"

#include "platform/log.h"

#include <QSet>

#include <algorithm>

ObservedFetchBase::ObservedFetchBase(ModelContext& context, const EntityDescription& entity, StoreRequest request,
                                     QList<ModelObject*> objects)
    : m_context(context), m_entity(entity), m_request(std::move(request)), m_objects(std::move(objects))
{
    connect(&context, &ModelContext::changed, this, &ObservedFetchBase::update);
}

void ObservedFetchBase::update()
{
    QSet<ModelObject*> touched;
    for (ModelObject* object : m_context.touchedObjects())
        if (&object->entity() == &m_entity)
            touched.insert(object);
    if (touched.isEmpty())
        return;
    const bool wasFull = m_request.limit && m_objects.size() >= *m_request.limit;
    bool memberTouched = false;
    QList<ModelObject*> next;
    next.reserve(m_objects.size());
    for (ModelObject* object : std::as_const(m_objects)) {
        if (touched.contains(object))
            memberTouched = true;
        else
            next.append(object);
    }
    for (ModelObject* object : std::as_const(touched)) {
        if (object->isDeleted() || object->modelContext() != &m_context || !m_request.matches(*object))
            continue;
        auto at = std::ranges::lower_bound(
            next, object, [this](const ModelObject* a, const ModelObject* b) { return m_request.precedes(*a, *b); });
        next.insert(at, object);
    }
    if (m_request.limit) {
        if (wasFull && memberTouched) {
            // A member that left or moved back may have made room for a row
            // that memory has never seen.
            auto fresh = m_context.fetchObjects(m_entity, m_request);
            if (fresh)
                next = std::move(*fresh);
            else
                qCWarning(lcStore) << "could not refresh a fetch of" << m_entity.name() << fresh.error().message();
        }
        if (next.size() > *m_request.limit)
            next.resize(std::max<qsizetype>(*m_request.limit, 0));
    }
    const bool listChanged = next != m_objects;
    m_objects = std::move(next);
    if (listChanged || memberTouched)
        Q_EMIT changed();
}
