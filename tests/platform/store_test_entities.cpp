#include "store_test_entities.h"

void Shelf::setNotes(QList<Note*> v)
{
    relateMany(*this, &Shelf::m_notes, &Note::m_shelf, std::move(v));
}

void Shelf::setBadge(Badge* b)
{
    if (b)
        b->setShelf(this);
    else if (Badge* current = badge())
        current->setShelf(nullptr);
}

const EntityDescription& Shelf::entityDescription()
{
    static const EntityDescription d(QStringLiteral("Shelf"), [] { return ModelObject::make<Shelf>(LoadingTag{}); },
                                     {attribute("name", &Shelf::m_name)}, {},
                                     {toMany("notes", &Shelf::m_notes, "Note", "shelf", DeleteRule::cascade),
                                      toMany("tags", &Shelf::m_tags, "Tag", "shelf", DeleteRule::nullify),
                                      toOneInverse("badge", &Shelf::m_badge, "Badge", "shelf", DeleteRule::cascade)});
    return d;
}

const EntityDescription& Note::entityDescription()
{
    static const EntityDescription d(QStringLiteral("Note"), [] { return ModelObject::make<Note>(LoadingTag{}); },
                                     {attribute("text", &Note::m_text), attribute("weight", &Note::m_weight),
                                      attribute("when", &Note::m_when), attribute("id", &Note::m_id)},
                                     {toOne("shelf", &Note::m_shelf, "Shelf", "notes")}, {},
                                     {{QStringLiteral("shelf"), QStringLiteral("weight")}});
    return d;
}

const EntityDescription& Tag::entityDescription()
{
    static const EntityDescription d(QStringLiteral("Tag"), [] { return ModelObject::make<Tag>(LoadingTag{}); }, {},
                                     {toOne("shelf", &Tag::m_shelf, "Shelf", "tags")});
    return d;
}

const EntityDescription& Badge::entityDescription()
{
    static const EntityDescription d(QStringLiteral("Badge"), [] { return ModelObject::make<Badge>(LoadingTag{}); }, {},
                                     {toOne("shelf", &Badge::m_shelf, "Shelf", "badge")});
    return d;
}

void Ledger::setReference(int index, Ledger* target)
{
    const auto i = size_t(index);
    if (references_[i] == target)
        return;
    if (Ledger* old = references_[i]) {
        old->m_referrers[i].removeAll(this);
        old->noteChanged();
    }
    references_[i] = target;
    if (target) {
        target->m_referrers[i].append(this);
        target->noteChanged();
    }
    noteChanged();
}

const EntityDescription& Ledger::entityDescription()
{
    static const EntityDescription d = [] {
        QList<ToOneDescription> toOnes;
        QList<InverseDescription> inverses;
        for (size_t i = 0; i < size_t(referenceCount); ++i) {
            const QString toOneName = QStringLiteral("reference%1").arg(i);
            const QString inverseName = QStringLiteral("referrers%1").arg(i);
            toOnes.append(ToOneDescription{
                toOneName, QStringLiteral("Ledger"), inverseName,
                [i](const ModelObject& o) -> ModelObject* { return static_cast<const Ledger&>(o).references_[i]; },
                [i](ModelObject& o, ModelObject* target) {
                    static_cast<Ledger&>(o).references_[i] = static_cast<Ledger*>(target);
                }});
            inverses.append(InverseDescription{
                inverseName, QStringLiteral("Ledger"), toOneName, DeleteRule::nullify,
                [i](const ModelObject& o) {
                    QList<ModelObject*> out;
                    for (Ledger* referrer : static_cast<const Ledger&>(o).m_referrers[i])
                        out.append(referrer);
                    return out;
                },
                [i](ModelObject& parent, ModelObject& child) {
                    static_cast<Ledger&>(parent).m_referrers[i].append(static_cast<Ledger*>(&child));
                },
                [i](ModelObject& parent, ModelObject& child) {
                    static_cast<Ledger&>(parent).m_referrers[i].removeAll(static_cast<Ledger*>(&child));
                }});
        }
        return EntityDescription(
            QStringLiteral("Ledger"), [] { return ModelObject::make<Ledger>(LoadingTag{}); }, {}, toOnes, inverses);
    }();
    return d;
}
