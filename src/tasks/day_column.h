#pragma once

#include "platform/calendar.h"
#include "ui/kit_widget.h"

#include <QDateTime>
#include <QList>

class AppState;
class ColumnHead;
class ModelContext;
class ProjectTask;
class QMimeData;
class WeekCardList;

// One day of the week plan: its head with the count, the today mark and the
// add button, then the day's tasks as week cards. A drop on the column or on
// one of its cards plans the dragged task on the day (WeekDrop::ontoDay). The
// column is highlighted while one of this window's task drags is over it.
class DayColumn : public KitWidget {
    Q_OBJECT
public:
    DayColumn(AppState& state, ModelContext& context, QWidget* parent = nullptr);

    // Shows the day with its tasks in day order.
    void show(const QDateTime& day, const QList<ProjectTask*>& tasks, const Calendar& calendar, const QDateTime& now);

    const QDateTime& day() const { return m_day; }
    // The day's tasks in day order.
    const QList<ProjectTask*>& tasks() const { return m_tasks; }
    ColumnHead* head() const { return m_head; }
    WeekCardList* list() const { return m_list; }
    bool isToday() const { return m_today; }
    bool isHighlighted() const;
    QColor background() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool drop(const QMimeData& mime, Qt::KeyboardModifiers modifiers, ProjectTask* before);

    AppState& m_state;
    ModelContext& m_context;
    ColumnHead* m_head;
    WeekCardList* m_list;
    QDateTime m_day;
    QList<ProjectTask*> m_tasks;
    Calendar m_calendar = Calendar::current();
    bool m_today = false;
};
