#include "platform/store/model_object.h"

#include "platform/store/model_context.h"

void ModelObject::noteChanged()
{
    if (context_)
        context_->objectChanged(*this);
}

void ModelObject::adopt(ModelObject& a, ModelObject& b)
{
    if (a.context_ && !b.context_)
        a.context_->insert(b.shared_from_this());
    else if (b.context_ && !a.context_)
        b.context_->insert(a.shared_from_this());
}

void ModelObject::detachAll()
{
    const EntityDescription& description = entity();
    for (const ToOneDescription& toOne : description.toOnes()) {
        // The parent's description knows how to drop us from its side.
        ModelObject* parent = toOne.get(*this);
        if (!parent)
            continue;
        if (const InverseDescription* inverse = parent->entity().inverse(toOne.inverseName))
            inverse->detachRaw(*parent, *this);
    }
    for (const InverseDescription& inverse : description.inverses()) {
        for (ModelObject* child : inverse.children(*this)) {
            if (const ToOneDescription* toOne = child->entity().toOne(inverse.toOneName))
                if (toOne->get(*child) == this)
                    toOne->setRaw(*child, nullptr);
        }
    }
}
