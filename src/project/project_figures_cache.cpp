#include "project/project_figures_cache.h"

#include "platform/store/model_context.h"

ProjectFiguresCache::ProjectFiguresCache(ModelContext& context, QObject* parent) : QObject(parent), m_context(context)
{
    // Any change may move a figure: a task, an entry or a session of a kept
    // project, or the project itself.
    connect(&m_context, &ModelContext::changed, this, [this] { m_kept.clear(); });
}

ProjectListOrder::Figures ProjectFiguresCache::of(const QList<Project*>& projects, const QDateTime& now)
{
    QList<Project*> unread;
    for (Project* project : projects)
        if (!m_kept.contains(project))
            unread.append(project);
    if (!unread.isEmpty()) {
        const ProjectListOrder::Figures read = ProjectFigures::of(m_context, unread, now);
        for (auto found = read.constBegin(); found != read.constEnd(); ++found)
            m_kept.insert(found.key(), {found.value(), now});
    }
    ProjectListOrder::Figures figures;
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
