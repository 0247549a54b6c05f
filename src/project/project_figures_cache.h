#pragma once

#include "project/project_list_order.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>

class ModelContext;
class Project;

// The figures of the projects a window lists, read from the store once and
// kept until the store announces a change, so showing the list again, or
// sorting it by the last touch, reads nothing new. A project whose session was
// running when its figures were read counts as touched at each later asking,
// as it is while the session runs; its logged time stays as read.
class ProjectFiguresCache : public QObject {
    Q_OBJECT
public:
    explicit ProjectFiguresCache(ModelContext& context, QObject* parent = nullptr);

    // The figures of `projects` at `now`: those kept, and the others read in
    // one go and kept.
    ProjectListOrder::Figures of(const QList<Project*>& projects, const QDateTime& now);

private:
    struct Kept {
        ProjectFigures figures;
        QDateTime readAt;
    };

    ModelContext& m_context;
    QHash<const Project*, Kept> m_kept;
};
