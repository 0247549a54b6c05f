#include "agentapi/project_list_cache.h"

#include "agentapi/records/json_list.h"
#include "agentapi/records/project_dto.h"
#include "platform/store/model_context.h"

#include <QCoreApplication>
#include <QEvent>

ProjectListCache::ProjectListCache(ModelContext& context, QObject* parent) : QObject(parent), m_context(context)
{
    connect(&m_context, &ModelContext::changed, this, [this] { m_kept.reset(); });
}

HTTPResponse ProjectListCache::reply(const AgentAPI& api)
{
    // The context signals a change on the next turn of the event loop, which may
    // come after this request: a change made earlier in this turn, by the window
    // or by a write, has its signal delivered now, so no reply predates it.
    QCoreApplication::sendPostedEvents(&m_context, QEvent::MetaCall);
    Inputs inputs{api.calendar.timeZoneId(), api.calendar.localeName(),
                  api.rollups ? api.rollups() : QHash<QString, ProjectRollup>{}};
    if (!m_kept || m_kept->inputs != inputs)
        m_kept = Kept{std::move(inputs), fresh(api)};
    return m_kept->reply;
}

HTTPResponse ProjectListCache::fresh(const AgentAPI& api)
{
    return HTTPResponse::json(jsonList(api.listProjects()));
}
