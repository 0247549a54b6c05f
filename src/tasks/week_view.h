#pragma once

#include "tasks/week_agent_work.h"
#include "ui/kit_widget.h"

#include <QList>
#include <QPointer>
#include <QTimer>

#include <optional>

class AgentWorkList;
class AppState;
class BoardText;
class DayColumn;
class KitButton;
class ModelContext;
class PlanPool;
class QuietButton;
class WeekCard;
class WeekGlyphButton;
class WeekPoolCache;

// The planning section's week plan: the header that turns the weeks, the pool
// beside the shown week's seven day columns, and the footer with the counts
// and, while agents hold work, the toggle of the agent work list. It reads the
// store, the window's week anchor and search text, and the hand-off records,
// and shows them again on the next turn of the event loop after any changes.
// What the pool reads of the stored tasks and plans comes from `stored`, which
// outlives the view.
class WeekView : public KitWidget {
    Q_OBJECT
public:
    WeekView(AppState& state, ModelContext& context, WeekPoolCache& stored, QWidget* parent = nullptr);

    // Shows the store as it is now.
    void refresh();

    PlanPool* pool() const { return m_pool; }
    QList<DayColumn*> days() const { return m_days; }
    BoardText* weekLabel() const { return m_label; }
    WeekGlyphButton* previousButton() const { return m_previous; }
    QuietButton* thisWeekButton() const { return m_thisWeek; }
    BoardText* countsLine() const { return m_counts; }
    KitButton* agentToggle() const { return m_toggle; }
    const QList<AgentWork::Item>& agentWork() const { return m_items; }
    bool showsAgentWork() const { return m_showsAgentWork; }
    void setShowsAgentWork(bool shows);
    // The open agent work list; none while it is closed.
    AgentWorkList* agentWorkList() const;
    // Every card shown, the pool's first, then each day's.
    QList<WeekCard*> cards() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyScale();
    void offerMenu(WeekCard* card, QPoint global);

    AppState& m_state;
    ModelContext& m_context;
    WeekPoolCache& m_stored;
    QList<AgentWork::Item> m_items;
    bool m_showsAgentWork = false;
    WeekGlyphButton* m_previous;
    BoardText* m_label;
    WeekGlyphButton* m_next;
    QuietButton* m_thisWeek;
    PlanPool* m_pool;
    QList<DayColumn*> m_days;
    BoardText* m_counts;
    KitButton* m_toggle;
    QPointer<AgentWorkList> m_list;
    QTimer m_refreshTimer;
};
