#pragma once

#include "model/stage.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class AppState;
class ModelContext;
class Project;
class QMimeData;

// What the project board does with a card that is dragged and dropped: the
// payload a card carries, the order of a column, and the three drops (on a
// column, on a card, on the DONE strip). Each drop ends the window's drag
// first, whatever it does next, and reports whether it was handled; a payload
// that is no UUID or names no suitable project changes nothing.
namespace BoardDrop {

// The columns of the board, left to right.
inline constexpr Stage columnStages[] = {Stage::idea, Stage::planning, Stage::building, Stage::ongoing};

// A card's payload: the project's id as upper-case UUID text.
QString payloadText(const Project& project);
QMimeData* payload(const Project& project);
// The id the first text item names; none for no text or a text that is no UUID.
std::optional<QUuid> payloadID(const QMimeData& mime);

// The projects of `stage` among `live`, by board key; equal keys keep their order.
QList<Project*> stageProjects(const QList<Project*>& live, Stage stage);

// Anywhere in a column but on a card: the project goes to the end of the column
// (hidden cards counted). A card of the column itself changes nothing.
bool ontoColumn(AppState& state, ModelContext& context, const QList<Project*>& live, Stage stage, const QMimeData& mime,
                const QDateTime& now);

// On a card: the dragged project lands just before `target`, moving to its
// stage when it came from another.
bool ontoCard(AppState& state, ModelContext& context, const QList<Project*>& live, const Project& target,
              const QMimeData& mime, const QDateTime& now);

// On the DONE strip: the project is finished with an empty note, and the window
// asks for the closing note.
bool ontoDone(AppState& state, ModelContext& context, const QList<Project*>& live, const QMimeData& mime,
              const QDateTime& now);

} // namespace BoardDrop
