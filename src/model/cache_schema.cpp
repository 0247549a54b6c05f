#include "model/cache_schema.h"

#include "model/tavrin_analysis.h"
#include "model/tavrin_briefing.h"
#include "model/tavrin_lockfile.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "model/tavrin_service.h"

const QList<const EntityDescription*>& cacheSchema()
{
    static const QList<const EntityDescription*> schema{
        &TavrinPackage::entityDescription(),  &TavrinProjectRef::entityDescription(),
        &TavrinService::entityDescription(),  &TavrinAnalysis::entityDescription(),
        &TavrinBriefing::entityDescription(), &TavrinLockfile::entityDescription(),
    };
    return schema;
}
