#include "model/stored_sync_marks.h"

#include "platform/store/model_context.h"

#include <algorithm>

namespace {

StoredSyncMarks* first(const ModelContext& context)
{
    const auto found = context.fetch<StoredSyncMarks>(StoreRequest{.limit = 1});
    return found && !found->isEmpty() ? found->first() : nullptr;
}

} // namespace

std::optional<QByteArray> StoredSyncMarks::read(const ModelContext& context)
{
    const StoredSyncMarks* stored = first(context);
    return stored ? std::optional(stored->m_marks) : std::nullopt;
}

void StoredSyncMarks::keep(ModelContext& context, const QByteArray& marks)
{
    if (StoredSyncMarks* stored = first(context))
        return stored->assign(stored->m_marks, marks);
    context.insert(ModelObject::make<StoredSyncMarks>(marks));
}

bool StoredSyncMarks::onlyMarks(const QSet<ModelObject*>& touched)
{
    return !touched.isEmpty() && std::ranges::all_of(touched, [](const ModelObject* object) {
        return dynamic_cast<const StoredSyncMarks*>(object);
    });
}

const EntityDescription& StoredSyncMarks::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("StoredSyncMarks"), [] { return ModelObject::make<StoredSyncMarks>(LoadingTag{}); },
        {attribute("marks", &StoredSyncMarks::m_marks)});
    return description;
}
