#pragma once

#include "model/stage.h"
#include "model/task_column.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

class DragWatch;

// What is being dragged in a bench window and over which drop target: a
// project over a stage of the board, or a task over a column, a day of the
// week plan or its pool. A drag that ends outside every target is ended by
// the drag watch.
class BenchDrag : public QObject {
    Q_OBJECT

public:
    // How often the drag watch looks at the mouse buttons while one is held.
    static constexpr std::chrono::milliseconds pollInterval = std::chrono::milliseconds(80);

    explicit BenchDrag(QObject* parent = nullptr);
    ~BenchDrag() override;

    std::optional<QUuid> draggingProjectID() const { return m_draggingProjectID; }
    void setDraggingProjectID(std::optional<QUuid> id);
    std::optional<Stage> overStage() const { return m_overStage; }
    void setOverStage(std::optional<Stage> stage);
    std::optional<QUuid> draggingTaskID() const { return m_draggingTaskID; }
    void setDraggingTaskID(std::optional<QUuid> id);
    std::optional<TaskColumn> overTaskColumn() const { return m_overTaskColumn; }
    void setOverTaskColumn(std::optional<TaskColumn> column);
    std::optional<QDateTime> overPlannedDay() const { return m_overPlannedDay; }
    void setOverPlannedDay(std::optional<QDateTime> day);
    std::optional<QDateTime> draggingFromDay() const { return m_draggingFromDay; }
    void setDraggingFromDay(std::optional<QDateTime> day);
    bool isOverPlanPool() const { return m_isOverPlanPool; }
    void setIsOverPlanPool(bool over);

    // Watches the mouse buttons from now on and calls `end` once none is
    // pressed, unless the watch is replaced or cancelled first.
    void watchDrag(std::function<void(BenchDrag&)> end);
    void endProjectDrag();
    void endTaskDrag();
    bool isWatchingDrag() const { return !m_dragWatch.isNull(); }

Q_SIGNALS:
    void draggingProjectIDChanged();
    void overStageChanged();
    void draggingTaskIDChanged();
    void overTaskColumnChanged();
    void overPlannedDayChanged();
    void draggingFromDayChanged();
    void isOverPlanPoolChanged();

private:
    void cancelWatch();

    std::optional<QUuid> m_draggingProjectID;
    std::optional<Stage> m_overStage;
    std::optional<QUuid> m_draggingTaskID;
    std::optional<TaskColumn> m_overTaskColumn;
    std::optional<QDateTime> m_overPlannedDay;
    std::optional<QDateTime> m_draggingFromDay;
    bool m_isOverPlanPool = false;

    QPointer<DragWatch> m_dragWatch;
};
