#include "platform/store/model_object.h"

#include "platform/store/model_context.h"

void ModelObject::noteChanged()
{
    if (m_context)
        m_context->objectChanged(*this);
}

void ModelObject::adopt(ModelObject& a, ModelObject& b)
{
    ModelContext* context = a.m_context ? a.m_context : b.m_context;
    ModelObject& outsider = a.m_context ? b : a;
    if (!context || outsider.m_context)
        return;
    if (outsider.weak_from_this().expired())
        outsider.m_adoptingContext = context; // still being made: it joins once it has an owner
    else
        context->insert(outsider.shared_from_this());
}

void ModelObject::joinContext(ModelContext& context, const std::shared_ptr<ModelObject>& object)
{
    context.insert(object);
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

qsizetype ModelObject::inverseIndex(const void* member) const
{
    const auto& inverses = entity().inverses();
    for (qsizetype i = 0; i < inverses.size(); ++i)
        if (inverses[i].member && inverses[i].member(*this) == member)
            return i;
    return -1;
}

void ModelObject::loadInverse(const void* member) const
{
    const qsizetype index = inverseIndex(member);
    if (index >= 0 && m_context)
        m_context->loadInverse(const_cast<ModelObject&>(*this), index);
}

bool ModelObject::isLoaded(const void* member) const
{
    if (!m_unloadedInverses)
        return true;
    const qsizetype index = inverseIndex(member);
    return index < 0 || !(m_unloadedInverses & (quint64(1) << index));
}
