#include "tasks/plan_pool.h"

#include "app/app_state.h"
#include "screenkit/board_text.h"
#include "tasks/column_head.h"
#include "tasks/week_card_list.h"
#include "tasks/week_drop.h"
#include "tasks/week_glyph_button.h"
#include "tasks/week_pool.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const GSFont searchStyle = GSFontStyles::sansStyle(12, GSFont::TextStyle::callout);

// The search row's rounded field in the backdrop's colour.
class SearchRow : public KitWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KitPainting::fillRounded(painter, QRectF(rect()), 5, look().palette.bg);
    }
};

} // namespace

PlanPool::PlanPool(AppState& state, ModelContext& context, QWidget* parent)
    : KitWidget(parent), m_state(state), m_context(context)
{
    setAcceptDrops(true);
    setObjectName(QStringLiteral("plan-pool"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_head = new ColumnHead({}, this);
    layout->addWidget(m_head);

    auto* searchRow = new SearchRow;
    auto* row = new QHBoxLayout(searchRow);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(6);
    auto* glyph = new BoardText(QStringLiteral(u"\u2315"), searchStyle, &Palette::dim, searchRow);
    glyph->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(glyph);
    m_field = new QLineEdit(searchRow);
    m_field->setObjectName(QStringLiteral("poolSearch"));
    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("Find a task"));
    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.search().setBenchQuery(text); });
    row->addWidget(m_field, 1);
    m_clear = new WeekGlyphButton(QStringLiteral(u"\u2715"), {.font = searchStyle, .side = 16}, searchRow);
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setToolTip(QStringLiteral("Clear"));
    connect(m_clear, &KitButton::clicked, this, [this] { m_state.search().setBenchQuery(QString()); });
    row->addWidget(m_clear);
    auto* searchInset = new QVBoxLayout;
    searchInset->setContentsMargins(12, 0, 12, 8);
    searchInset->addWidget(searchRow);
    layout->addLayout(searchInset);

    m_list = new WeekCardList(
        m_state, m_context, QMargins(12, 0, 12, 12),
        [this] { return isHighlighted() ? look().palette.cardh : look().palette.sunk; }, this);
    m_list->setTabAnchor(m_clear);
    layout->addWidget(m_list, 1);

    connect(&m_state.search(), &BenchQuery::benchQueryChanged, this, &PlanPool::presentSearch);
    connect(&m_state.search(), &BenchQuery::benchSearchFocusChanged, this, [this] { m_field->setFocus(); });
    const auto repaint = [this] {
        update();
        m_list->repaintBackdrop();
    };
    connect(&m_state.drag(), &BenchDrag::isOverPlanPoolChanged, this, repaint);
    connect(&m_state.drag(), &BenchDrag::draggingTaskIDChanged, this, repaint);
    restyle();
    presentSearch();
}

void PlanPool::show(const std::shared_ptr<WeekPool>& tasks, const QDateTime& weekStart, const Calendar& calendar,
                    const QDateTime& now)
{
    m_calendar = calendar;
    m_head->show(QStringLiteral("UNPLANNED"), tasks->size(), ColumnHead::Title::plain);
    const bool searching = !m_state.search().benchQuery().value_or(QString()).isEmpty();
    m_list->show(
        tasks->size(), [tasks](qsizetype from, qsizetype to) { return tasks->tasks(from, to); }, weekStart,
        std::nullopt, calendar, now,
        searching ? QStringLiteral("Nothing matches.") : QStringLiteral("Nothing left to plan."));
}

void PlanPool::presentSearch()
{
    const QString text = m_state.search().benchQuery().value_or(QString());
    if (m_field->text() != text)
        m_field->setText(text);
    m_clear->setVisible(!text.isEmpty());
}

bool PlanPool::isHighlighted() const
{
    return m_state.drag().isOverPlanPool() && m_state.drag().draggingTaskID();
}

void PlanPool::restyle()
{
    const Look current = LookScope::of(this);
    m_field->setFont(GSFontModifier{searchStyle, current.textScale}.font());
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; border: none; }")
                               .arg(current.palette.ink.name()));
}

bool PlanPool::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    if (event->type() == LookScope::changeEventType() || event->type() == QEvent::Show)
        restyle();
    return handled;
}

void PlanPool::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), isHighlighted() ? look().palette.cardh : look().palette.sunk);
}

void PlanPool::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasText())
        return;
    m_state.drag().setIsOverPlanPool(true);
    event->acceptProposedAction();
}

void PlanPool::dragLeaveEvent(QDragLeaveEvent*)
{
    m_state.drag().setIsOverPlanPool(false);
}

void PlanPool::dropEvent(QDropEvent* event)
{
    event->setAccepted(WeekDrop::ontoPool(m_state, m_context, *event->mimeData(), m_calendar));
}

#include "moc_plan_pool.cpp"
