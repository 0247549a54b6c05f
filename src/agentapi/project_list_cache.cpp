#include "agentapi/project_list_cache.h"

#include "agentapi/records/json_list.h"
#include "agentapi/records/project_dto.h"
#include "model/project.h"
#include "platform/name_order.h"
#include "platform/store/model_context.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>

#include <algorithm>

ProjectListCache::ProjectListCache(ModelContext& context, QObject* parent) : ProjectListCache(context, parent, Slices{})
{}

ProjectListCache::ProjectListCache(ModelContext& context, QObject* parent, Slices slices)
    : QObject(parent), m_context(context), m_slices(slices)
{
    connect(&m_context, &ModelContext::changed, this, [this] { follow(m_context.touchedObjects()); });
}

HTTPResponse ProjectListCache::reply(const AgentAPI& api)
{
    // The context signals a change on the next turn of the event loop, which may
    // come after this request: a change made earlier in this turn, by the window
    // or by a write, has its signal delivered now, so no reply predates it.
    QCoreApplication::sendPostedEvents(&m_context, QEvent::MetaCall);
    Inputs inputs{api.calendar.timeZoneId(), api.calendar.localeName(),
                  api.rollups ? api.rollups() : QHash<QString, ProjectRollup>{}};
    m_calendar = api.calendar;
    if (m_inputs != inputs && !summarizeAll(std::move(inputs)))
        return HTTPResponse::json(QJsonArray());
    if (m_waiting.empty() && bringUpToDate())
        return whole();
    HTTPResponse waiting;
    waiting.awaited = [cache = QPointer(this)](QObject* receiver, HTTPResponse::Deliver deliver) {
        if (cache)
            cache->m_waiting.push_back({receiver, std::move(deliver)});
    };
    if (!std::exchange(m_sliceQueued, true))
        QMetaObject::invokeMethod(this, &ProjectListCache::writeSlice, Qt::QueuedConnection);
    return waiting;
}

void ProjectListCache::writeSlice()
{
    m_sliceQueued = false;
    // Changes made since the last slice are followed before the list is whole.
    QCoreApplication::sendPostedEvents(&m_context, QEvent::MetaCall);
    if (m_inputs && !bringUpToDate()) {
        m_sliceQueued = true;
        QMetaObject::invokeMethod(this, &ProjectListCache::writeSlice, Qt::QueuedConnection);
        return;
    }
    // A list the store could not give is answered as the first request was.
    const HTTPResponse answer = m_inputs ? whole() : HTTPResponse::json(QJsonArray());
    for (const Waiting& waiting : std::exchange(m_waiting, {}))
        if (waiting.receiver)
            waiting.deliver(answer);
}

HTTPResponse ProjectListCache::whole()
{
    if (!m_reply)
        m_reply = HTTPResponse{200, body()};
    return *m_reply;
}

HTTPResponse ProjectListCache::fresh(const AgentAPI& api)
{
    return HTTPResponse::json(jsonList(api.listProjects()));
}

void ProjectListCache::follow(const QSet<ModelObject*>& touched)
{
    if (!m_inputs)
        return;
    for (ModelObject* object : touched) {
        // A project joins, leaves or changes the list itself.
        if (&object->entity() == &Project::entityDescription())
            m_stale.insert(static_cast<Project*>(object));
        // A task that moved away, a renamed category: the records that read the
        // object before, which the object may no longer lead to.
        for (auto [at, end] = m_readers.equal_range(object); at != end; ++at)
            m_stale.insert(*at);
    }
}

bool ProjectListCache::summarizeAll(Inputs inputs)
{
    m_inputs.reset();
    m_summaries.clear();
    m_readers.clear();
    m_listed.clear();
    m_reply.reset();
    const auto projects = m_context.fetch<Project>();
    if (!projects) {
        m_stale.clear();
        return false;
    }
    m_inputs = std::move(inputs);
    m_stale = QSet<Project*>(projects->begin(), projects->end());
    m_reordered = true;
    return true;
}

bool ProjectListCache::bringUpToDate()
{
    const QDeadlineTimer deadline(m_slices.budget, Qt::PreciseTimer);
    for (int written = 0; !m_stale.isEmpty(); ++written) {
        if (written >= m_slices.least && deadline.hasExpired())
            return false;
        Project* project = *m_stale.cbegin();
        m_stale.erase(m_stale.cbegin());
        m_reply.reset();
        const auto kept = m_summaries.constFind(project);
        const bool listed = kept != m_summaries.cend();
        const QString keptName = listed ? kept->name : QString();
        if (listed)
            unhook(project);
        if (project->isDeleted()) {
            m_reordered |= listed;
            continue;
        }
        ProjectSummary summary = ProjectSummary::of(*project, m_inputs->rollups, *m_calendar);
        m_reordered |= !listed || summary.name != keptName;
        keep(project, std::move(summary));
    }
    if (std::exchange(m_reordered, false))
        putInOrder();
    return true;
}

void ProjectListCache::keep(Project* project, ProjectSummary summary)
{
    for (const ModelObject* source : std::as_const(summary.sources))
        m_readers.insert(source, project);
    m_summaries.insert(project, std::move(summary));
}

void ProjectListCache::unhook(Project* project)
{
    const ProjectSummary summary = m_summaries.take(project);
    for (const ModelObject* source : summary.sources)
        m_readers.remove(source, project);
}

void ProjectListCache::putInOrder()
{
    // The user's name order, projects of equal names in the store's order.
    m_listed = m_summaries.keys();
    const NameOrder order;
    std::ranges::sort(m_listed, [this, &order](Project* a, Project* b) {
        const ProjectSummary& first = *m_summaries.constFind(a);
        const ProjectSummary& second = *m_summaries.constFind(b);
        if (order(first.name, second.name))
            return true;
        return !order(second.name, first.name) && first.row < second.row;
    });
}

QByteArray ProjectListCache::body() const
{
    QByteArray out = "[";
    for (Project* project : m_listed) {
        if (out.size() > 1)
            out += ',';
        out += m_summaries.constFind(project)->record;
    }
    return out + ']';
}

#include "moc_project_list_cache.cpp"
