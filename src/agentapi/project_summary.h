#pragma once

#include "model/project_rollup.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class Calendar;
class ModelObject;
class Project;

// One project's record in the project list, written once and kept until the
// project or an object the record was read from changes.
struct ProjectSummary {
    // What the list is ordered by: the name in the user's name order, then the
    // store's order.
    QString name;
    qint64 row = 0;
    // The record as the list writes it.
    QByteArray record;
    // The objects besides the project that the record reads: its category,
    // every task, the repository, its requests and their reading records.
    QList<const ModelObject*> sources;

    static ProjectSummary of(const Project& project, const QHash<QString, ProjectRollup>& rollups,
                             const Calendar& calendar);
};
