#pragma once

#include <QDateTime>
#include <QObject>
#include <QUuid>

#include <optional>

// The modals of a bench window over its projects and tasks: the create modal
// (and the day a new task is for), the project and task editors, the task
// modal, finishing a project and picking its repository.
class BenchModals : public QObject {
    Q_OBJECT

public:
    // The create modal that is open.
    enum class Creating { project, task };

    using QObject::QObject;

    std::optional<Creating> creating() const { return m_creating; }
    void setCreating(std::optional<Creating> creating);
    std::optional<QDateTime> creatingForDay() const { return m_creatingForDay; }
    void setCreatingForDay(std::optional<QDateTime> day);
    std::optional<QUuid> editingProjectID() const { return m_editingProjectID; }
    void setEditingProjectID(std::optional<QUuid> id);
    std::optional<QUuid> editingTaskID() const { return m_editingTaskID; }
    void setEditingTaskID(std::optional<QUuid> id);
    std::optional<QUuid> taskModalID() const { return m_taskModalID; }
    void setTaskModalID(std::optional<QUuid> id);
    std::optional<QUuid> finishingProjectID() const { return m_finishingProjectID; }
    void setFinishingProjectID(std::optional<QUuid> id);
    std::optional<QUuid> repoPickerProjectID() const { return m_repoPickerProjectID; }
    void setRepoPickerProjectID(std::optional<QUuid> id);
    // The project the create modal just made: its card takes the keyboard
    // once it shows, so the keyboard stays with what was made.
    std::optional<QUuid> madeProjectID() const { return m_madeProjectID; }
    void setMadeProjectID(std::optional<QUuid> id);

    void newTask(std::optional<QDateTime> day = std::nullopt);
    void newProject();
    // Empties every field.
    void close();

Q_SIGNALS:
    void creatingChanged();
    void creatingForDayChanged();
    void editingProjectIDChanged();
    void editingTaskIDChanged();
    void taskModalIDChanged();
    void finishingProjectIDChanged();
    void repoPickerProjectIDChanged();
    void madeProjectIDChanged();

private:
    std::optional<Creating> m_creating;
    std::optional<QDateTime> m_creatingForDay;
    std::optional<QUuid> m_editingProjectID;
    std::optional<QUuid> m_editingTaskID;
    std::optional<QUuid> m_taskModalID;
    std::optional<QUuid> m_finishingProjectID;
    std::optional<QUuid> m_repoPickerProjectID;
    std::optional<QUuid> m_madeProjectID;
};
