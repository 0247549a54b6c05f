#pragma once

#include "platform/calendar.h"
#include "ui/kit_widget.h"

#include <QDateTime>
#include <QList>

#include <memory>

class AppState;
class ColumnHead;
class ModelContext;
class ProjectTask;
class QLineEdit;
class WeekCardList;
class WeekGlyphButton;
class WeekPool;

// The pool of the week plan: the head "UNPLANNED" with its count, the search
// field over the window's search text, then the tasks still waiting for a day
// as week cards, or a line saying there are none. A drop on the pool takes the
// dragged task off its day, or off every day for a card of the pool itself
// (WeekDrop::ontoPool).
class PlanPool : public KitWidget {
    Q_OBJECT
public:
    PlanPool(AppState& state, ModelContext& context, QWidget* parent = nullptr);

    // Shows the pool's tasks, already narrowed by the search, for the week
    // that starts at `weekStart`.
    void show(const std::shared_ptr<WeekPool>& tasks, const QDateTime& weekStart, const Calendar& calendar,
              const QDateTime& now);

    ColumnHead* head() const { return m_head; }
    WeekCardList* list() const { return m_list; }
    QLineEdit* searchField() const { return m_field; }
    WeekGlyphButton* clearButton() const { return m_clear; }
    bool isHighlighted() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void presentSearch();
    void restyle();

    AppState& m_state;
    ModelContext& m_context;
    ColumnHead* m_head;
    QLineEdit* m_field;
    WeekGlyphButton* m_clear;
    WeekCardList* m_list;
    Calendar m_calendar = Calendar::current();
};
