#pragma once

// Small model types that exercise every relationship shape the store supports:
// a to-many with cascade, a to-many with nullify, a one-to-one, and a type with
// more to-ones than a store usually sees.

#include "platform/store/model_object.h"

#include <QDateTime>
#include <QUuid>

#include <array>

class Note;
class Tag;
class Badge;

class Shelf : public ModelObject {
public:
    Shelf() = default;
    explicit Shelf(QString name) : m_name(std::move(name)) {}
    explicit Shelf(LoadingTag) {}

    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }

    QString name() const { return m_name; }
    void setName(QString v) { assign(m_name, std::move(v)); }
    QList<Note*> notes() const { return loaded(m_notes); }
    QList<Note*> liveNotes() const { return live(notes()); }
    void setNotes(QList<Note*> v);
    QList<Tag*> tags() const { return loaded(m_tags); }
    Badge* badge() const { return loaded(m_badge); }
    void setBadge(Badge* b);

private:
    friend class Note;
    friend class Tag;
    friend class Badge;
    QString m_name;
    QList<Note*> m_notes;
    QList<Tag*> m_tags;
    Badge* m_badge = nullptr;
};

class Note : public ModelObject {
public:
    Note() = default;
    explicit Note(QString text) : m_text(std::move(text)) {}
    explicit Note(LoadingTag) { ++madeFromRows; }
    // How many notes were made from stored rows: a test of what a fetch reads.
    static inline int madeFromRows = 0;

    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }

    QString text() const { return m_text; }
    void setText(QString v) { assign(m_text, std::move(v)); }
    std::optional<double> weight() const { return m_weight; }
    void setWeight(std::optional<double> v) { assign(m_weight, v); }
    QDateTime when() const { return m_when; }
    void setWhen(QDateTime v) { assign(m_when, std::move(v)); }
    QUuid id() const { return m_id; }
    Shelf* shelf() const { return m_shelf; }
    void setShelf(Shelf* s) { relate(*this, &Note::m_shelf, s, &Shelf::m_notes); }

private:
    friend class Shelf;
    QString m_text;
    std::optional<double> m_weight;
    QDateTime m_when;
    QUuid m_id = QUuid::createUuid();
    Shelf* m_shelf = nullptr;
};

class Tag : public ModelObject {
public:
    Tag() = default;
    explicit Tag(LoadingTag) {}
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }
    Shelf* shelf() const { return m_shelf; }
    void setShelf(Shelf* s) { relate(*this, &Tag::m_shelf, s, &Shelf::m_tags); }

private:
    friend class Shelf;
    Shelf* m_shelf = nullptr;
};

class Badge : public ModelObject {
public:
    Badge() = default;
    explicit Badge(LoadingTag) {}
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }
    Shelf* shelf() const { return m_shelf; }
    void setShelf(Shelf* s) { relateOne(*this, &Badge::m_shelf, s, &Shelf::m_badge); }

private:
    friend class Shelf;
    Shelf* m_shelf = nullptr;
};

// Refers to other ledgers through many to-ones at once, each with a nullify inverse.
class Ledger : public ModelObject {
public:
    static constexpr int referenceCount = 12;

    Ledger() = default;
    explicit Ledger(LoadingTag) {}
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }
    Ledger* reference(int index) const { return references_[size_t(index)]; }
    void setReference(int index, Ledger* target);

private:
    std::array<Ledger*, referenceCount> references_{};
    std::array<QList<Ledger*>, referenceCount> m_referrers;
};
