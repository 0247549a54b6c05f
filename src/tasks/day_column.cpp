#include "tasks/day_column.h"

#include "app/app_state.h"
#include "model/week.h"
#include "platform/date_template_formatter.h"
#include "tasks/column_head.h"
#include "tasks/week_card_list.h"
#include "tasks/week_drop.h"
#include "tasks/week_glyph_button.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

DayColumn::DayColumn(AppState& state, ModelContext& context, QWidget* parent)
    : KitWidget(parent), m_state(state), m_context(context)
{
    setAcceptDrops(true);
    setObjectName(QStringLiteral("day-column"));
    // The days share what the pool leaves, however narrow, rather than push
    // the pool under its width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_head = new ColumnHead([this] { m_state.modals().newTask(m_day); }, this);
    layout->addWidget(m_head);
    m_list = new WeekCardList(
        m_state, m_context, QMargins(10, 0, 10, 12), [this] { return background(); }, this);
    m_list->setDropTarget([this](ProjectTask& task) {
        return WeekCard::DropTarget{
            .entered = [this] { m_state.drag().setOverPlannedDay(m_day); },
            .dropped = [this, &task](const QMimeData& mime,
                                     Qt::KeyboardModifiers modifiers) { return drop(mime, modifiers, &task); }};
    });
    m_list->setTabAnchor(m_head->addButton());
    layout->addWidget(m_list, 1);

    const auto repaint = [this] {
        update();
        m_list->repaintBackdrop();
    };
    connect(&m_state.drag(), &BenchDrag::overPlannedDayChanged, this, repaint);
    connect(&m_state.drag(), &BenchDrag::draggingTaskIDChanged, this, repaint);
}

void DayColumn::show(const QDateTime& day, const QList<ProjectTask*>& tasks, const Calendar& calendar,
                     const QDateTime& now)
{
    m_day = day;
    m_tasks = tasks;
    m_calendar = calendar;
    m_today = calendar.isSameDay(day, now);
    m_head->show(Week::weekdayDayFormatter(calendar).format(day).toUpper(), tasks.size(),
                 m_today ? ColumnHead::Title::marked : ColumnHead::Title::plain);
    m_list->show(
        tasks.size(), [tasks](qsizetype from, qsizetype to) { return tasks.mid(from, to - from); }, day, day, calendar,
        now);
    update();
}

bool DayColumn::isHighlighted() const
{
    const std::optional<QDateTime> over = m_state.drag().overPlannedDay();
    return m_state.drag().draggingTaskID() && over && m_calendar.isSameDay(*over, m_day);
}

QColor DayColumn::background() const
{
    const Palette palette = look().palette;
    return isHighlighted() ? palette.cardh : m_today ? palette.col : palette.bg;
}

void DayColumn::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), background());
}

void DayColumn::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasText())
        return;
    m_state.drag().setOverPlannedDay(m_day);
    event->acceptProposedAction();
}

void DayColumn::dragLeaveEvent(QDragLeaveEvent*)
{
    // The column the pointer moved on to may have taken the highlight already.
    if (isHighlighted())
        m_state.drag().setOverPlannedDay(std::nullopt);
}

void DayColumn::dropEvent(QDropEvent* event)
{
    event->setAccepted(drop(*event->mimeData(), event->modifiers(), nullptr));
}

bool DayColumn::drop(const QMimeData& mime, Qt::KeyboardModifiers modifiers, ProjectTask* before)
{
    const WeekDrop::Keys keys = modifiers & Qt::ControlModifier ? WeekDrop::Keys::copy : WeekDrop::Keys::plain;
    return WeekDrop::ontoDay(m_state, m_context, m_day, before, m_tasks, mime, keys, m_calendar);
}

#include "moc_day_column.cpp"
