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
    QList<Note*> notes() const { return loaded(notes_); }
    QList<Note*> liveNotes() const { return live(notes()); }
    void setNotes(QList<Note*> v);
    QList<Tag*> tags() const { return loaded(tags_); }
    Badge* badge() const { return loaded(badge_); }
    void setBadge(Badge* b);

private:
    friend class Note;
    friend class Tag;
    friend class Badge;
    QString m_name;
    QList<Note*> notes_;
    QList<Tag*> tags_;
    Badge* badge_ = nullptr;
};

class Note : public ModelObject {
public:
    Note() = default;
    explicit Note(QString text) : text_(std::move(text)) {}
    explicit Note(LoadingTag) { ++madeFromRows; }
    // How many notes were made from stored rows: a test of what a fetch reads.
    static inline int madeFromRows = 0;

    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }

    QString text() const { return text_; }
    void setText(QString v) { assign(text_, std::move(v)); }
    std::optional<double> weight() const { return weight_; }
    void setWeight(std::optional<double> v) { assign(weight_, v); }
    QDateTime when() const { return when_; }
    void setWhen(QDateTime v) { assign(when_, std::move(v)); }
    QUuid id() const { return m_id; }
    Shelf* shelf() const { return shelf_; }
    void setShelf(Shelf* s) { relate(*this, &Note::shelf_, s, &Shelf::notes_); }

private:
    friend class Shelf;
    QString text_;
    std::optional<double> weight_;
    QDateTime when_;
    QUuid m_id = QUuid::createUuid();
    Shelf* shelf_ = nullptr;
};

class Tag : public ModelObject {
public:
    Tag() = default;
    explicit Tag(LoadingTag) {}
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }
    Shelf* shelf() const { return shelf_; }
    void setShelf(Shelf* s) { relate(*this, &Tag::shelf_, s, &Shelf::tags_); }

private:
    friend class Shelf;
    Shelf* shelf_ = nullptr;
};

class Badge : public ModelObject {
public:
    Badge() = default;
    explicit Badge(LoadingTag) {}
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }
    Shelf* shelf() const { return shelf_; }
    void setShelf(Shelf* s) { relateOne(*this, &Badge::shelf_, s, &Shelf::badge_); }

private:
    friend class Shelf;
    Shelf* shelf_ = nullptr;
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
    std::array<QList<Ledger*>, referenceCount> referrers_;
};
