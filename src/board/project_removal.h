#pragma once

#include "platform/store/store_error.h"

#include <QDateTime>
#include <QString>

#include <expected>
#include <optional>

class AppState;
class ModelContext;
class Project;

// Deleting a project for good from its modal: the confirmation's message and
// the delete itself. Nothing is kept for an undo.
namespace ProjectRemoval {

// "Its 3 tasks and notes, and its dependency card in Tavrin go with it. There
// is no undo.": the tasks counted, the card named only for a project with a
// repository.
QString deleteMessage(const Project& project);

// What a delete left: the repository key whose entry the hosted account
// still holds (none for a project without a live repository), and whether the
// save reached the disk, so a partial delete is never told as done.
struct Deleted {
    std::optional<QString> key;
    std::expected<void, StoreError> saved;
};

// Leaves the project's page when the window shows it, deletes the project (its
// tasks go with it by the model's rules), saves and closes the project modal,
// the last whether the save went through or not.
Deleted deleteProject(AppState& state, ModelContext& context, Project& project,
                      const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace ProjectRemoval
