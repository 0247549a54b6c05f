#pragma once

#include "platform/store/entity_description.h"

#include <QList>

#include <memory>

class ModelContext;

// An object that the loader fills: the constructors of model types take this to
// skip computing defaults that the stored values replace at once.
struct LoadingTag {};

// Base of every persistent model type. Objects are made with `ModelObject::make` and
// handed to a ModelContext, which owns them from then on. Relating an object to
// one that lives in a context brings it into that context too.
//
// Setters go through `assign`, which records the change in the context only when
// the value differs; relationships go through the `relate` helpers, which keep
// both sides in step.
class ModelObject : public std::enable_shared_from_this<ModelObject> {
public:
    ModelObject() = default;
    ModelObject(const ModelObject&) = delete;
    ModelObject& operator=(const ModelObject&) = delete;
    virtual ~ModelObject() = default;

    // The one way to make a model object: an object that goes away without ever
    // joining a context first drops every reference to and from it, so no
    // related object is left pointing at it.
    template <class T, class... Args> static std::shared_ptr<T> make(Args&&... args)
    {
        // An object made from a row belongs to its context from the start and
        // goes away only with the others, so it never unhooks itself: one
        // allocation serves it.
        if constexpr ((std::is_same_v<std::decay_t<Args>, LoadingTag> && ...) && sizeof...(Args) == 1)
            return std::make_shared<T>(std::forward<Args>(args)...);
        std::shared_ptr<T> made(new T(std::forward<Args>(args)...), [](T* object) {
            if (!object->m_tearingDown)
                object->detachAll();
            delete object;
        });
        // A constructor that related the object to one in a context only could
        // note the context; now that the object has an owner it can join.
        if (ModelContext* context = std::exchange(made->m_adoptingContext, nullptr))
            joinContext(*context, made);
        return made;
    }

    virtual const EntityDescription& entity() const = 0;

    ModelContext* modelContext() const { return m_context; }
    // Deleted from its context: it stays readable and stays in its relationships
    // until the context saves; the live collections leave it out.
    bool isDeleted() const { return m_deleted; }
    // The stored row's number; 0 before the object is first inserted.
    qint64 persistentId() const { return m_rowId; }

protected:
    // Whether a relationship list is in memory, so walking it reads no rows.
    bool isLoaded(const void* member) const;
    // Records that a stored value changed.
    void noteChanged();

    template <class T, class V> void assign(T& member, V&& value)
    {
        if (member == value)
            return;
        member = std::forward<V>(value);
        noteChanged();
    }

    // Child's to-one reference to a parent whose inverse is a list.
    template <class Child, class Parent>
    static void relate(Child& child, Parent* Child::*slot, Parent* parent, QList<Child*> Parent::*inverse)
    {
        Parent* old = child.*slot;
        if (old == parent)
            return;
        if (old) {
            (old->*inverse).removeAll(&child);
            old->noteChanged();
        }
        child.*slot = parent;
        if (parent) {
            // A list still in the store finds the child when it loads.
            if (parent->isLoaded(&(parent->*inverse)))
                (parent->*inverse).append(&child);
            parent->noteChanged();
            adopt(child, *parent);
        }
        child.noteChanged();
    }

    // Child's to-one reference to a parent whose inverse is a single object.
    template <class Child, class Parent>
    static void relateOne(Child& child, Parent* Child::*slot, Parent* parent, Child* Parent::*inverse)
    {
        Parent* old = child.*slot;
        if (old == parent)
            return;
        if (old) {
            old->*inverse = nullptr;
            old->noteChanged();
        }
        if (parent) {
            if (Child* previous = parent->loaded(parent->*inverse)) {
                previous->*slot = nullptr;
                previous->noteChanged();
            }
            parent->*inverse = &child;
            parent->noteChanged();
            adopt(child, *parent);
        }
        child.*slot = parent;
        child.noteChanged();
    }

    // Replaces a parent's list: children that leave lose their reference, children
    // that join leave their old parent first.
    template <class Parent, class Child>
    static void relateMany(Parent& parent, QList<Child*> Parent::*list, Parent* Child::*slot, QList<Child*> items)
    {
        for (Child* old : parent.loaded(parent.*list)) {
            if (!items.contains(old) && old->*slot == &parent) {
                old->*slot = nullptr;
                old->noteChanged();
            }
        }
        for (Child* child : items) {
            Parent* previous = child->*slot;
            if (previous == &parent)
                continue;
            if (previous) {
                (previous->*list).removeAll(child);
                previous->noteChanged();
            }
            child->*slot = &parent;
            child->noteChanged();
            adopt(*child, parent);
        }
        parent.*list = std::move(items);
        parent.noteChanged();
    }

    // A relationship's list (or single object) as it stands, read from the store
    // on first use. Getters of relationship lists, and model code that walks
    // them, go through it; the lists of an object no store holds yet are
    // always complete.
    template <class L> const L& loaded(const L& member) const
    {
        if (m_unloadedInverses)
            loadInverse(&member);
        return member;
    }

    template <class T> static QList<T*> live(const QList<T*>& list)
    {
        QList<T*> out;
        out.reserve(list.size());
        for (T* item : list)
            if (!item->isDeleted())
                out.append(item);
        return out;
    }

private:
    friend class ModelContext;

    // Brings whichever of the two is outside a context into the other's context.
    static void adopt(ModelObject& a, ModelObject& b);
    void detachAll();
    void loadInverse(const void* member) const;
    qsizetype inverseIndex(const void* member) const;
    static void joinContext(ModelContext& context, const std::shared_ptr<ModelObject>& object);

    ModelContext* m_context = nullptr;
    ModelContext* m_adoptingContext = nullptr;
    qint64 m_rowId = 0;
    bool m_deleted = false;
    bool m_stored = false;   // a row exists for it in the store
    bool m_inserted = false; // pending insertion
    bool m_changed = false;  // pending update
    bool m_tearingDown = false;
    // Counts the changes recorded, so a save that ran meanwhile knows this
    // object's later edits from the ones it wrote.
    quint64 m_edits = 0;
    // One bit per inverse of the entity: set while that list is still only in
    // the store. Loading a list is not a change, so it may happen in a getter.
    mutable quint64 m_unloadedInverses = 0;
};
