#pragma once

#include "model/project_figures.h"
#include "model/project_task_leads.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>

class ModelContext;
class Project;

// The figures and the leading tasks of the projects a window shows on its
// board and in its list, read from the store once and kept while the store
// has no change, announced or about to be, but new sync marks, so showing the
// board or the list again, sorting the list by the last touch, or a sync round
// that brought nothing, reads nothing new. A project whose session was
// running when its figures were read counts as touched at each later asking,
// as it is while the session runs; its logged time stays as read.
class ProjectFiguresCache : public QObject {
    Q_OBJECT
public:
    explicit ProjectFiguresCache(ModelContext& context, QObject* parent = nullptr);

    // The figures of `projects` at `now`: those kept, and the others read in
    // one go and kept.
    QHash<const Project*, ProjectFigures> of(const QList<Project*>& projects, const QDateTime& now);
    // The leading tasks of `projects`, likewise.
    QHash<const Project*, ProjectTaskLeads> leads(const QList<Project*>& projects);

private:
    // Drops what was kept once anything changed: a task, an entry or a
    // session of a kept project, or the project itself, may move it.
    void forget();
    void forgetOnChange();

    struct Kept {
        ProjectFigures figures;
        QDateTime readAt;
    };

    ModelContext& m_context;
    QHash<const Project*, Kept> m_kept;
    QHash<const Project*, ProjectTaskLeads> m_keptLeads;
};
