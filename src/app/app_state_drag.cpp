/*
 * Runs the watch that follows a drag and clears the drag's state when it ends, separately for
 * projects and tasks.
 */
#include "app/app_state.h"

#include "app/drag_watch.h"

void AppState::watchDrag(std::function<void(AppState&)> end)
{
    // The earlier watch is cancelled before its pointer is replaced, so two never follow drags at
    // once.
    if (m_dragWatch)
        m_dragWatch->cancel();
    m_dragWatch = new DragWatch(*this, std::move(end), m_anyButtonPressed, dragPollInterval);
}

bool AppState::isWatchingDrag() const
{
    return !m_dragWatch.isNull();
}

void AppState::endProjectDrag()
{
    if (m_dragWatch)
        m_dragWatch->cancel();
    m_dragWatch = nullptr;
    setDraggingProjectID(std::nullopt);
    setOverStage(std::nullopt);
}

void AppState::endTaskDrag()
{
    if (m_dragWatch)
        m_dragWatch->cancel();
    m_dragWatch = nullptr;
    setDraggingTaskID(std::nullopt);
    setDraggingFromDay(std::nullopt);
    setOverTaskColumn(std::nullopt);
    setOverPlannedDay(std::nullopt);
    setIsOverPlanPool(false);
}
