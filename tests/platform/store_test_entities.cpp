#include "store_test_entities.h"

void Shelf::setNotes(QList<Note*> v)
{
    relateMany(*this, &Shelf::notes_, &Note::shelf_, std::move(v));
}

void Shelf::setBadge(Badge* b)
{
    if (b)
        b->setShelf(this);
    else if (badge_)
        badge_->setShelf(nullptr);
}

const EntityDescription& Shelf::entityDescription()
{
    static const EntityDescription d(QStringLiteral("Shelf"), [] { return ModelObject::make<Shelf>(LoadingTag{}); },
                                     {attribute("name", &Shelf::name_)}, {},
                                     {toMany("notes", &Shelf::notes_, "Note", "shelf", DeleteRule::cascade),
                                      toMany("tags", &Shelf::tags_, "Tag", "shelf", DeleteRule::nullify),
                                      toOneInverse("badge", &Shelf::badge_, "Badge", "shelf", DeleteRule::cascade)});
    return d;
}

const EntityDescription& Note::entityDescription()
{
    static const EntityDescription d(QStringLiteral("Note"), [] { return ModelObject::make<Note>(LoadingTag{}); },
                                     {attribute("text", &Note::text_), attribute("weight", &Note::weight_),
                                      attribute("when", &Note::when_), attribute("id", &Note::id_)},
                                     {toOne("shelf", &Note::shelf_, "Shelf", "notes")});
    return d;
}

const EntityDescription& Tag::entityDescription()
{
    static const EntityDescription d(QStringLiteral("Tag"), [] { return ModelObject::make<Tag>(LoadingTag{}); }, {},
                                     {toOne("shelf", &Tag::shelf_, "Shelf", "tags")});
    return d;
}

const EntityDescription& Badge::entityDescription()
{
    static const EntityDescription d(QStringLiteral("Badge"), [] { return ModelObject::make<Badge>(LoadingTag{}); }, {},
                                     {toOne("shelf", &Badge::shelf_, "Shelf", "badge")});
    return d;
}
