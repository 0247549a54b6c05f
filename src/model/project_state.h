#pragma once

#include "model/stage.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

class ModelContext;
class Project;

// The editable attributes of one project, taken just before an edit or a
// completion so that the change can be taken back later.
struct ProjectState {
    explicit ProjectState(const Project& project);

    // Puts the attributes back on the live project with this id and saves;
    // does nothing when that project has gone.
    void apply(ModelContext& context) const;

    QUuid id;
    QString name;
    QString detail;
    std::optional<QUuid> categoryID;
    Stage stage;
    std::optional<QDateTime> completedAt;
    QString closingNote;
    std::optional<double> sortIndex;
    bool isUnseen;
};
