#include "stack/stack_rollups.h"

#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/store/model_context.h"
#include "stack/project_rollups.h"

#include <algorithm>

StackRollups::StackRollups(ModelContext& caches, QObject* parent)
    : QObject(parent), m_caches(caches), m_rollups(projectRollups(caches))
{
    // Edits of projects, tasks and time leave the counts alone; only the
    // three kinds they are made of are worth counting again for.
    connect(&m_caches, &ModelContext::changed, this, [this] {
        if (std::ranges::any_of(m_caches.touchedObjects(), [](const ModelObject* object) {
                const EntityDescription* entity = &object->entity();
                return entity == &TavrinPackage::entityDescription()
                       || entity == &TavrinProjectRef::entityDescription()
                       || entity == &TavrinAnalysis::entityDescription();
            }))
            recount();
    });
}

void StackRollups::recount()
{
    QHash<QString, ProjectRollup> rollups = projectRollups(m_caches);
    if (rollups == m_rollups)
        return;
    m_rollups = std::move(rollups);
    Q_EMIT changed();
}

#include "moc_stack_rollups.cpp"
