#pragma once

#include "platform/store/model_context.h"

#include <QObject>

// The answer to a request, kept current as the context changes. On each of the
// context's change signals it drops, places or moves only the objects touched
// in that turn, judging them in memory; it asks SQLite again only when a
// limited answer lost a member and the store may hold the row that comes next.
// Emits `changed` when its list, or an object in it, changed.
class ObservedFetchBase : public QObject {
    Q_OBJECT

public:
    const QList<ModelObject*>& objectList() const { return m_objects; }

Q_SIGNALS:
    void changed();

protected:
    ObservedFetchBase(ModelContext& context, const EntityDescription& entity, StoreRequest request,
                      QList<ModelObject*> objects);

private:
    void update();

    ModelContext& m_context;
    const EntityDescription& m_entity;
    StoreRequest m_request;
    QList<ModelObject*> m_objects;
};

//     auto open = ObservedFetch<ProjectTask>::create(context, {.predicate = ..., .sort = {{"sortIndex"}}});
//     connect(open->get(), &ObservedFetchBase::changed, view, [&] { show((*open)->objects()); });
template <class T> class ObservedFetch : public ObservedFetchBase {
public:
    static std::expected<std::unique_ptr<ObservedFetch>, StoreError> create(ModelContext& context, StoreRequest request)
    {
        auto first = context.fetchObjects(T::entityDescription(), request);
        if (!first)
            return std::unexpected(first.error());
        return std::unique_ptr<ObservedFetch>(new ObservedFetch(context, std::move(request), std::move(*first)));
    }

    QList<T*> objects() const
    {
        QList<T*> out;
        out.reserve(objectList().size());
        for (ModelObject* object : objectList())
            out.append(static_cast<T*>(object));
        return out;
    }

private:
    ObservedFetch(ModelContext& context, StoreRequest request, QList<ModelObject*> objects)
        : ObservedFetchBase(context, T::entityDescription(), std::move(request), std::move(objects))
    {}
};
