#pragma once

#include "model/stage.h"
#include "platform/store/store_error.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <expected>
#include <optional>

class AppState;
class Category;
class ModelContext;
class Project;

// What the project modal holds and does, without a widget: the form's values
// for a new project or the edited one, saving, closing, and deleting the
// edited project for good. Nothing is written to the project before save().
class ProjectModalState : public QObject {
    Q_OBJECT
public:
    enum class Mode { create, edit };

    // Create mode.
    ProjectModalState(AppState& state, ModelContext& context, QObject* parent = nullptr);
    // Edit mode for `project`.
    ProjectModalState(AppState& state, ModelContext& context, Project& project, QObject* parent = nullptr);

    Mode mode() const { return m_project ? Mode::edit : Mode::create; }
    // The edited project; none in create mode.
    Project* project() const { return m_project; }
    // "New project" or "Edit project".
    QString title() const;

    // Every category, by sortIndex.
    QList<Category*> categories() const;
    // idea, planning, building and ongoing; done after them while the edited
    // project is finished.
    QList<Stage> offeredStages() const;

    // The edited project's values, or for a new project the first category.
    void load();

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString detail() const { return m_detail; }
    void setDetail(const QString& detail);
    Category* category() const { return m_category; }
    void setCategory(Category* category);
    Stage stage() const { return m_stage; }
    void setStage(Stage stage);
    // Whether the account's ready upgrade batch is filed as a task on the
    // project's board; offered only for a project with a repository.
    bool filesUpgrades() const { return m_filesUpgrades; }
    void setFilesUpgrades(bool files);
    // Why the last disconnect did not reach the account; shown in the foot
    // until the modal closes.
    const std::optional<QString>& problem() const { return m_problem; }

    // The name holds more than white space and line breaks.
    bool canSave() const;
    // Writes the form into the project (a new one in create mode), saves and
    // closes. A name of only white space changes nothing and keeps the modal
    // open: false. A failed save is recorded for the board's health marks and
    // the modal closes all the same.
    bool save(const QDateTime& now = QDateTime::currentDateTimeUtc());
    // Clears the window state that shows the modal; saves nothing.
    void close();

    bool isConfirmingDelete() const { return m_confirmingDelete; }
    void setConfirmingDelete(bool confirming);
    // The confirmation's title and message for the edited project.
    QString deleteTitle() const;
    QString deleteMessage() const;
    // The confirmed delete: the project and its tasks go, the store is saved
    // and the modal closes; then the account is asked to take out its
    // repository's entry, which goes on after the modal is gone. A failed
    // save is the error, never a success.
    std::expected<void, StoreError> deleteProject(const QDateTime& now = QDateTime::currentDateTimeUtc());
    // Lets go of the edited project's repository here and in the account; the
    // modal stays open, with the problem when the account was not reached.
    void disconnect();

Q_SIGNALS:
    void changed();

private:
    AppState& m_state;
    ModelContext& m_context;
    Project* m_project = nullptr;
    QString m_name;
    QString m_detail;
    Category* m_category = nullptr;
    Stage m_stage = Stage::idea;
    bool m_filesUpgrades = false;
    bool m_confirmingDelete = false;
    std::optional<QString> m_problem;
};
