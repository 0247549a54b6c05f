/*
 * Builds the week board's widgets once, then fills them from a newly made WeekPlan at each
 * refresh. The header's buttons redraw nothing themselves: they move the window's week anchor, and
 * its change signal, like those of the store, the search, the hand-offs and the agents, starts a
 * timer that runs the refresh. The refresh passes the plan to the pool and the day columns, then
 * works out the hand-off items, which decide the footer toggle's text, colour and visibility and
 * are given to the agent work list when it opens.
 */
#include "tasks/week_view.h"

#include "agents/agents_at_work.h"
#include "app/app_state.h"
#include "app/app_wide.h"
#include "code/workspace/handoff_store.h"
#include "model/project.h"
#include "model/stored_sync_marks.h"
#include "platform/store/model_context.h"
#include "screenkit/board_text.h"
#include "tasks/agent_work_list.h"
#include "tasks/day_column.h"
#include "tasks/plan_pool.h"
#include "tasks/week_card_list.h"
#include "tasks/week_card_menu.h"
#include "tasks/week_glyph_button.h"
#include "tasks/week_plan.h"
#include "ui/card_chain.h"
#include "ui/font_faces.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

using namespace GSFontStyles;

const GSFont labelStyle = monoStyle(15, Rel::title3, 0.06);
const GSFont arrowStyle = monoStyle(13, Rel::body);
const GSFont thisWeekStyle = sansStyle(11.5, Rel::caption);
const GSFont footStyle = sansStyle(12, Rel::callout);
const GSFont robotStyle{QString::fromLatin1(FontFaces::iconSolid), 11, false, 0, std::nullopt, Rel::callout};

// Widths at a text scale of 1; applyScale multiplies them.
constexpr double poolWidth = 250, labelWidth = 150;

// The footer's toggle of the agent work list: the robot glyph and the summary,
// in the accent colour while an item waits for the user.
class AgentToggle : public KitButton {
public:
    enum class Urgency { calm, waitsForUser };

    // The size hint depends on the summary, so the layout has to be told to ask for it again; the
    // repaint alone would leave the old width. It also covers a change of urgency under the same
    // text.
    void show(const QString& summary, Urgency urgency)
    {
        m_summary = summary;
        m_urgent = urgency == Urgency::waitsForUser;
        updateGeometry();
        update();
    }
    QString summary() const { return m_summary; }

    QSize sizeHint() const override
    {
        const QFontMetricsF text(styled(footStyle).font()), glyph(GSFontModifier{robotStyle, 1.0}.font());
        // Rounded up so that the last letter is not clipped: a glyph 12.4 wide, the gap of 6 and a
        // text 80.3 wide make 98.7, so 99. The gap has to match the one in paintEvent.
        return QSize(int(std::ceil(glyph.horizontalAdvance(QChar(0xF544)) + 6 + text.horizontalAdvance(m_summary))),
                     int(std::ceil(std::max(text.height(), glyph.height()))));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor colour = m_urgent ? look().palette.accent : look().palette.ink2;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont glyphFont = GSFontModifier{robotStyle, 1.0}.font();
        const double glyphWidth = QFontMetricsF(glyphFont).horizontalAdvance(QChar(0xF544));
        KitPainting::drawText(painter, QRectF(0, 0, glyphWidth, height()), QString(QChar(0xF544)), glyphFont, colour);
        KitPainting::drawText(painter, QRectF(glyphWidth + 6, 0, width() - glyphWidth - 6, height()), m_summary,
                              styled(footStyle).font(), colour);
    }

private:
    QString m_summary;
    bool m_urgent = false;
};

} // namespace

WeekView::WeekView(AppState& state, ModelContext& context, WeekPoolCache& stored, QWidget* parent)
    : KitWidget(parent), m_state(state), m_context(context), m_stored(stored)
{
    setObjectName(QStringLiteral("weekView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(30, 14, 30, 16);
    header->setSpacing(14);
    const WeekGlyphButton::Style arrow{
        .font = arrowStyle, .side = 22, .colour = &Palette::ink2, .fill = &Palette::sunk};
    m_previous = new WeekGlyphButton(QStringLiteral(u"\u2039"), arrow, this);
    m_previous->setObjectName(QStringLiteral("weekBefore"));
    m_previous->setToolTip(QStringLiteral("The week before"));
    m_previous->setAccessibleName(QStringLiteral("The week before"));
    // Only the anchor moves here; the view follows through weekAnchorChanged, as it does when
    // something else moves the anchor.
    connect(m_previous, &KitButton::clicked, this, [this] { m_state.week().shiftWeek(-1); });
    header->addWidget(m_previous);
    m_label = new BoardText(QString(), labelStyle, &Palette::ink, this);
    m_label->setObjectName(QStringLiteral("weekLabel"));
    header->addWidget(m_label);
    m_next = new WeekGlyphButton(QStringLiteral(u"\u203A"), arrow, this);
    m_next->setObjectName(QStringLiteral("weekAfter"));
    m_next->setToolTip(QStringLiteral("The week after"));
    m_next->setAccessibleName(QStringLiteral("The week after"));
    connect(m_next, &KitButton::clicked, this, [this] { m_state.week().shiftWeek(1); });
    header->addWidget(m_next);
    m_thisWeek = new QuietButton(QStringLiteral("This week"), thisWeekStyle, std::nullopt, this);
    m_thisWeek->setObjectName(QStringLiteral("thisWeek"));
    connect(m_thisWeek, &KitButton::clicked, this,
            [this] { m_state.week().setWeekAnchor(QDateTime::currentDateTimeUtc()); });
    header->addWidget(m_thisWeek);
    header->addStretch(1);
    layout->addLayout(header);

    // The columns stand a point apart on the rule colour, which shows as
    // hairlines between them.
    auto* board = new QHBoxLayout;
    // The point above and below lets the rule colour show as a line along the board's top and
    // bottom too; paintEvent counts on it.
    board->setContentsMargins(0, 1, 0, 1);
    board->setSpacing(1);
    m_pool = new PlanPool(m_state, m_context, this);
    board->addWidget(m_pool);
    for (int i = 0; i < 7; ++i) {
        auto* column = new DayColumn(m_state, m_context, this);
        // The equal stretch shares out among the days what the pool's fixed width leaves. A
        // column's place in m_days is its day's index in the week, which refresh relies on.
        board->addWidget(column, 1);
        m_days.append(column);
    }
    layout->addLayout(board, 1);
    connect(m_pool->list(), &WeekCardList::menuRequested, this, &WeekView::offerMenu);
    for (DayColumn* column : std::as_const(m_days))
        connect(column->list(), &WeekCardList::menuRequested, this, &WeekView::offerMenu);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(30, 12, 30, 12);
    m_counts = new BoardText(QString(), footStyle, &Palette::dim, this);
    m_counts->setObjectName(QStringLiteral("weekCounts"));
    footer->addWidget(m_counts, 1);
    // Made without a parent: adding the footer to the view's layout below gives it one.
    m_toggle = new AgentToggle;
    m_toggle->setObjectName(QStringLiteral("agentWorkToggle"));
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setToolTip(QStringLiteral("What's in agents' hands on this computer, and what has come back"));
    connect(m_toggle, &KitButton::clicked, this, [this] { setShowsAgentWork(!m_showsAgentWork); });
    footer->addWidget(m_toggle);
    layout->addLayout(footer);

    m_refreshTimer.setSingleShot(true);
    // A zero interval fires once the event loop is reached again, and starting a running timer
    // only restarts it, so several changes made in one go end in a single refresh.
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, &WeekView::refresh);
    const auto later = [this] { m_refreshTimer.start(); };
    // A store change that touched nothing but sync marks starts no refresh.
    connect(&m_context, &ModelContext::changed, this, [this, later] {
        if (!StoredSyncMarks::onlyMarks(m_context.touchedObjects()))
            later();
    });
    connect(&m_state.week(), &ShownWeek::weekAnchorChanged, this, later);
    connect(&m_state.search(), &BenchQuery::benchQueryChanged, this, later);
    // Any window's code workspace may hand a task over or take one back.
    connect(&HandoffStore::of(m_state.defaults()), &HandoffStore::changed, this, later);
    // An agent that starts, stops or asks moves its row.
    connect(&m_state.wide().agents(), &AgentsAtWork::changed, this, later);
    // Both calls reach into the pool, the label and the toggle, so they come after all the widgets
    // are made.
    applyScale();
    refresh();
}

void WeekView::refresh()
{
    // A direct call already shows what a waiting refresh would, so the waiting one is dropped.
    m_refreshTimer.stop();
    const Calendar calendar = Calendar::current();
    // One moment serves the plan, the pool and every day, so they cannot disagree when midnight
    // passes during the refresh.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const WeekPlan plan(m_context, m_stored, m_state.week().weekAnchor(), now,
                        m_state.search().benchQuery().value_or(QString()), calendar);
    const Week& week = plan.week();
    m_label->setText(week.rangeLabel(calendar));
    m_thisWeek->setVisible(!plan.isCurrentWeek());
    // The keyboard follows its card's task wherever the task now stands.
    const std::optional<QUuid> keyed = CardChain::keyed(cards(), &WeekCard::taskID);
    m_pool->show(plan.shownPool(), week.start(), calendar, now);
    for (qsizetype i = 0; i < m_days.size(); ++i)
        m_days[i]->show(week.days()[i], plan.dayTasks(i), calendar, now);
    // The cards are gathered again, since showing the new tasks may have changed which cards there
    // are; the ones from before must not be used here.
    CardChain::giveBack(cards(), &WeekCard::taskID, keyed);
    m_counts->setText(WeekPlan::countsText(plan.counts()));

    const AgentHandoff::Handoffs& handoffs = HandoffStore::of(m_state.defaults()).handoffs();
    // Without hand-offs the projects are not fetched at all. A failed fetch counts as no projects.
    m_items = handoffs.isEmpty()
                  ? QList<AgentWork::Item>{}
                  : AgentWork::items(handoffs, m_context.fetch<Project>(StoreRequest{}).value_or(QList<Project*>{}),
                                     m_state.wide().agents().sessions());
    const std::optional<QString> summary = AgentWork::summary(m_items);
    // The header knows the toggle only as a KitButton, as its class is local to this file; the
    // constructor makes no other kind.
    auto* toggle = static_cast<AgentToggle*>(m_toggle);
    toggle->show(summary.value_or(QString()), std::ranges::any_of(m_items, AgentWork::needsUser)
                                                  ? AgentToggle::Urgency::waitsForUser
                                                  : AgentToggle::Urgency::calm);
    toggle->setVisible(summary.has_value());
    // With the toggle hidden, an open list would have nothing to hang from or be closed with, so
    // it closes too.
    if (!summary)
        setShowsAgentWork(false);
}

void WeekView::setShowsAgentWork(bool shows)
{
    if (shows == m_showsAgentWork)
        return;
    // Set before the list is touched: should hiding it report a dismissal, the call that comes
    // back finds the flag already false and returns.
    m_showsAgentWork = shows;
    if (!shows) {
        if (m_list) {
            m_list->hide();
            // Closing may be asked for from the list's own callback or signal, so it must live
            // until that call has returned. The QPointer clears itself on deletion.
            m_list->deleteLater();
        }
        return;
    }
    m_list = new AgentWorkList(
        m_state, m_items, [this] { setShowsAgentWork(false); }, this);
    LookScope::set(m_list, look());
    connect(m_list, &AgentWorkList::dismissed, this, [this] { setShowsAgentWork(false); });
    // The list needs its final size before it is placed, as its width sets its left edge: with the
    // toggle's right edge at 620 and a list 320 wide, it starts at 300.
    m_list->adjustSize();
    // Under the toggle, its right edge on the toggle's.
    const QPoint below = m_toggle->mapToGlobal(QPoint(m_toggle->width(), m_toggle->height() + 6));
    m_list->move(below.x() - m_list->width(), below.y());
    m_list->show();
}

AgentWorkList* WeekView::agentWorkList() const
{
    return m_list;
}

QList<WeekCard*> WeekView::cards() const
{
    QList<WeekCard*> cards = m_pool->list()->cards();
    for (const DayColumn* column : m_days)
        cards += column->list()->cards();
    return cards;
}

void WeekView::offerMenu(WeekCard* card, QPoint global)
{
    QMenu* menu = WeekCardMenu::make(m_state, m_context, *card, m_days, this);
    // popup returns at once, so the menu must outlive this call; it deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

void WeekView::applyScale()
{
    const double scale = look().textScale;
    // At a scale of 1.25 the pool is 313 wide (312.5 rounded) and the label at least 188. The
    // label's minimum keeps the next arrow in place while shorter week names come and go.
    m_pool->setFixedWidth(int(std::round(poolWidth * scale)));
    m_label->setMinimumWidth(int(std::round(labelWidth * scale)));
}

bool WeekView::event(QEvent* event)
{
    // The event still goes on to the base class, which may have its own use for a change of look.
    if (event->type() == LookScope::changeEventType())
        applyScale();
    return KitWidget::event(event);
}

void WeekView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), look().palette.bg);
    // Behind the columns: the hairlines between them.
    const QRect board(0, m_pool->y() - 1, width(), m_pool->height() + 2);
    // The band takes in the board's margins: a pool at y 52 and 600 high gives one from 51, 602
    // high. The columns are children and paint over it, leaving only the gaps.
    painter.fillRect(board, look().palette.rule);
}

#include "moc_week_view.cpp"
