#include "model/project_figures_cache.h"

#include "model/stored_sync_marks.h"
#include "platform/store/model_context.h"

namespace {

// The projects among `projects` that `kept` holds nothing for.
template <class Value> QList<Project*> unkept(const QHash<const Project*, Value>& kept, const QList<Project*>& projects)
{
    QList<Project*> unread;
    for (Project* project : projects)
        if (!kept.contains(project))
            unread.append(project);
    return unread;
}

} // namespace

ProjectFiguresCache::ProjectFiguresCache(ModelContext& context, QObject* parent) : QObject(parent), m_context(context)
{
    connect(&m_context, &ModelContext::changed, this, [this] {
        if (!StoredSyncMarks::onlyMarks(m_context.touchedObjects()))
            forget();
    });
}

void ProjectFiguresCache::forget()
{
    m_kept.clear();
    m_keptLeads.clear();
}

void ProjectFiguresCache::forgetOnChange()
{
    // An edit is announced on the next turn of the event loop; a view drawn
    // before then must show it all the same.
    if (const QSet<ModelObject*>& coming = m_context.objectsToAnnounce();
        !coming.isEmpty() && !StoredSyncMarks::onlyMarks(coming))
        forget();
}

QHash<const Project*, ProjectFigures> ProjectFiguresCache::of(const QList<Project*>& projects, const QDateTime& now)
{
    forgetOnChange();
    if (const QList<Project*> unread = unkept(m_kept, projects); !unread.isEmpty()) {
        const QHash<const Project*, ProjectFigures> read = ProjectFigures::of(m_context, unread, now);
        for (auto found = read.constBegin(); found != read.constEnd(); ++found)
            m_kept.insert(found.key(), {found.value(), now});
    }
    QHash<const Project*, ProjectFigures> figures;
    figures.reserve(projects.size());
    for (const Project* project : projects) {
        Kept kept = m_kept.value(project);
        // Only a running session reaches the time of reading: any other touch
        // as recent is announced by a change, which drops what was kept.
        if (kept.figures.lastTouched == kept.readAt)
            kept.figures.lastTouched = now;
        figures.insert(project, kept.figures);
    }
    return figures;
}

QHash<const Project*, ProjectTaskLeads> ProjectFiguresCache::leads(const QList<Project*>& projects)
{
    forgetOnChange();
    if (const QList<Project*> unread = unkept(m_keptLeads, projects); !unread.isEmpty())
        m_keptLeads.insert(ProjectTaskLeads::of(m_context, unread));
    QHash<const Project*, ProjectTaskLeads> leads;
    leads.reserve(projects.size());
    for (const Project* project : projects)
        leads.insert(project, m_keptLeads.value(project));
    return leads;
}

#include "moc_project_figures_cache.cpp"
