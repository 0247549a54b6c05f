#include "app/bench_drag.h"

#include "app/drag_watch.h"
#include "app/set_announced.h"

BenchDrag::BenchDrag(QObject* parent) : QObject(parent) {}

BenchDrag::~BenchDrag() = default;

void BenchDrag::setDraggingProjectID(std::optional<QUuid> id)
{
    setAnnounced(*this, m_draggingProjectID, id, &BenchDrag::draggingProjectIDChanged);
}

void BenchDrag::setOverStage(std::optional<Stage> stage)
{
    setAnnounced(*this, m_overStage, stage, &BenchDrag::overStageChanged);
}

void BenchDrag::setDraggingTaskID(std::optional<QUuid> id)
{
    setAnnounced(*this, m_draggingTaskID, id, &BenchDrag::draggingTaskIDChanged);
}

void BenchDrag::setOverTaskColumn(std::optional<TaskColumn> column)
{
    setAnnounced(*this, m_overTaskColumn, column, &BenchDrag::overTaskColumnChanged);
}

void BenchDrag::setOverPlannedDay(std::optional<QDateTime> day)
{
    setAnnounced(*this, m_overPlannedDay, std::move(day), &BenchDrag::overPlannedDayChanged);
}

void BenchDrag::setDraggingFromDay(std::optional<QDateTime> day)
{
    setAnnounced(*this, m_draggingFromDay, std::move(day), &BenchDrag::draggingFromDayChanged);
}

void BenchDrag::setIsOverPlanPool(bool over)
{
    setAnnounced(*this, m_isOverPlanPool, over, &BenchDrag::isOverPlanPoolChanged);
}

void BenchDrag::watchDrag(std::function<void(BenchDrag&)> end)
{
    if (m_dragWatch)
        m_dragWatch->cancel();
    m_dragWatch = new DragWatch(*this, std::move(end), pollInterval);
}

void BenchDrag::cancelWatch()
{
    if (m_dragWatch)
        m_dragWatch->cancel();
    m_dragWatch = nullptr;
}

void BenchDrag::endProjectDrag()
{
    cancelWatch();
    setDraggingProjectID(std::nullopt);
    setOverStage(std::nullopt);
}

void BenchDrag::endTaskDrag()
{
    cancelWatch();
    setDraggingTaskID(std::nullopt);
    setDraggingFromDay(std::nullopt);
    setOverTaskColumn(std::nullopt);
    setOverPlannedDay(std::nullopt);
    setIsOverPlanPool(false);
}

#include "moc_bench_drag.cpp"
