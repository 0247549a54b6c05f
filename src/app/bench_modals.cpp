#include "app/bench_modals.h"

#include "app/set_announced.h"

void BenchModals::setCreating(std::optional<Creating> creating)
{
    setAnnounced(*this, m_creating, creating, &BenchModals::creatingChanged);
}

void BenchModals::setCreatingForDay(std::optional<QDateTime> day)
{
    setAnnounced(*this, m_creatingForDay, std::move(day), &BenchModals::creatingForDayChanged);
}

void BenchModals::setEditingProjectID(std::optional<QUuid> id)
{
    setAnnounced(*this, m_editingProjectID, id, &BenchModals::editingProjectIDChanged);
}

void BenchModals::setEditingTaskID(std::optional<QUuid> id)
{
    setAnnounced(*this, m_editingTaskID, id, &BenchModals::editingTaskIDChanged);
}

void BenchModals::setTaskModalID(std::optional<QUuid> id)
{
    setAnnounced(*this, m_taskModalID, id, &BenchModals::taskModalIDChanged);
}

void BenchModals::setFinishingProjectID(std::optional<QUuid> id)
{
    setAnnounced(*this, m_finishingProjectID, id, &BenchModals::finishingProjectIDChanged);
}

void BenchModals::setRepoPickerProjectID(std::optional<QUuid> id)
{
    setAnnounced(*this, m_repoPickerProjectID, id, &BenchModals::repoPickerProjectIDChanged);
}

void BenchModals::setMadeProjectID(std::optional<QUuid> id)
{
    setAnnounced(*this, m_madeProjectID, id, &BenchModals::madeProjectIDChanged);
}

void BenchModals::newTask(std::optional<QDateTime> day)
{
    setCreatingForDay(std::move(day));
    setCreating(Creating::task);
}

void BenchModals::newProject()
{
    setCreatingForDay(std::nullopt);
    setCreating(Creating::project);
}

void BenchModals::close()
{
    setCreating(std::nullopt);
    setEditingProjectID(std::nullopt);
    setEditingTaskID(std::nullopt);
    setTaskModalID(std::nullopt);
    setFinishingProjectID(std::nullopt);
    setRepoPickerProjectID(std::nullopt);
}

#include "moc_bench_modals.cpp"
