/*
 * Paints a task as one widget with no child labels and turns clicks, keys and drags on it into
 * actions. refresh() copies what is shown from the task into members and drops the cached layout.
 * measure() then places every piece for a width, and painting, hit tests, tooltips and the height
 * all read that result through layoutFor(), so the drawn boxes and the clickable ones agree.
 * Colours are not part of the copy: they are worked out from the current look at each paint.
 */
#include "tasks/week_card.h"

#include "app/app_state.h"
#include "model/bench_actions.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/week.h"
#include "platform/date_template_formatter.h"
#include "screenkit/card_ground.h"
#include "tasks/week_drag.h"
#include "ui/category_hue_choice.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/status_colors.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

using namespace GSFontStyles;

const GSFont projectStyle = semiStyle(10.5, Rel::caption2);
const GSFont weekMarkStyle = monoStyle(9.5, Rel::caption2, 0.09);
const GSFont weekKindStyle = monoStyle(11, Rel::caption, 0, 1.45);
const GSFont weekTitleStyle = sansStyle(12.5, Rel::callout, 1.4);
const GSFont checkStyle = monoStyle(8, Rel::caption2);

const QString leftOverText = QStringLiteral("LEFT OVER");

constexpr double weekInsetTop = 9, weekInsetBottom = 9, weekInsetLeading = 14, weekInsetTrailing = 9;
// minFlex is the smallest gap left between the last mark of the top row and the done button.
constexpr double weekRowSpacing = 5, metaSpacing = 7, titleSpacing = 6, minFlex = 4;
constexpr double weekStripeWidth = 4, weekCornerRadius = 7, weekDotSize = 5, buttonSize = 13;
constexpr double previewWidth = 200;
// The title breaks between words, and inside a word longer than a line, so
// a long word never runs past the card's edge.
QTextOption titleWrap()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The title's lines at `width`, placed one under the other as a painter
// places wrapped text: each line on a whole pixel, after the font's leading.
std::unique_ptr<QTextLayout> layTitleOut(const QString& title, const QFont& font, double width)
{
    auto layout = std::make_unique<QTextLayout>(title, font);
    layout->setTextOption(titleWrap());
    const double leading = QFontMetricsF(font).leading();
    double y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        y = std::ceil(y + leading);
        line.setPosition(QPointF(0, y));
        y += line.ascent() + line.descent();
    }
    layout->endLayout();
    return layout;
}

// Takes the larger of the font's own spacing and the height the style asks for. A factor of 1.4 at
// a scaled size of 12.5 asks for 17.5: a font spaced at 15 gets 17.5, one spaced at 19 keeps 19. A
// style without a factor falls back to the font.
double lineHeight(const GSFontModifier& style)
{
    const QFontMetricsF metrics(style.font());
    return std::max(metrics.lineSpacing(), style.style.lineHeight ? *style.style.lineHeight * style.scaledSize() : 0.0);
}

QString weekday(const QDateTime& day, const Calendar& calendar)
{
    return Week::weekdayFormatter(calendar).format(day).toUpper();
}

} // namespace

// Nothing to show is read here, so refresh() has to run before the card is measured or painted.
// State, context and task are held by reference and must outlive the card.
WeekCard::WeekCard(AppState& state, ModelContext& context, ProjectTask& task, QDateTime weekStart,
                   std::optional<QDateTime> showingDay, Calendar calendar, QWidget* parent)
    : PressableCard(parent), m_state(state), m_context(context), m_task(task), m_id(task.id()),
      m_weekStart(std::move(weekStart)), m_showingDay(std::move(showingDay)), m_calendar(std::move(calendar))
{
    // The list a card stands in gives it the height its text needs at the
    // list's width (WeekCardList), so layouts never ask it for one at theirs.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Lets drag events reach the card; whether one is taken is up to m_dropTarget.
    setAcceptDrops(true);
    setObjectName(QStringLiteral("week-card"));
    // Every card of the dragged task fades, and comes back when the drag ends.
    connect(&m_state.drag(), &BenchDrag::draggingTaskIDChanged, this, qOverload<>(&QWidget::update));
}

void WeekCard::refresh(const QDateTime& now)
{
    const Project* project = m_task.project();
    // A deleted category counts as none, so the card falls back to the neutral colours.
    const Category* category =
        project && project->category() && !project->category()->isDeleted() ? project->category() : nullptr;
    m_project = project ? project->name() : QString();
    // The hue, not its colour: the look can change before the card refreshes.
    m_hue.reset();
    if (category)
        m_hue = category->hue();
    m_title = m_task.title();
    m_done = m_task.column() == TaskColumn::done;
    m_leftOver = m_task.isLeftOver(m_weekStart);
    // A done task carries no due mark, and so no dot and no due tooltip.
    m_due = m_done ? std::nullopt : m_task.dueDisplay(now, m_calendar);
    m_otherDays.clear();
    // Without a day of its own, as in the pool, the card lists no other days. On Monday's column,
    // a task planned for Monday and Wednesday keeps Wednesday and shows "+WED"; with Friday added
    // it keeps two and shows "+2".
    if (m_showingDay)
        for (const QDateTime& day : m_task.plannedDaysByDate())
            if (!m_calendar.isSameDay(day, *m_showingDay))
                m_otherDays.append(day);
    m_kind = m_task.nextKind();
    m_kindMark.reset();
    if (!m_done && isWaiting(m_kind))
        m_kindMark = glyph(m_kind);
    // The cache is keyed by width and look alone. Without this call a new title or mark would be
    // painted with the old boxes and the old title lines.
    m_layout.forget();
    updateGeometry();
    update();
}

QColor WeekCard::stripeColour() const
{
    // Done takes the hue out of the stripe, while projectColour() keeps it for the name.
    return !m_done && m_hue ? m_hue->border : look().palette.rule;
}

QColor WeekCard::projectColour() const
{
    const Look current = look();
    return m_hue ? hueColor(*m_hue, current.theme) : current.palette.dim;
}

QString WeekCard::otherDaysMark() const
{
    if (m_otherDays.isEmpty())
        return QString();
    if (m_otherDays.size() == 1)
        return QLatin1Char('+') + weekday(m_otherDays.front(), m_calendar);
    return QLatin1Char('+') + QString::number(m_otherDays.size());
}

QString WeekCard::otherDaysHelp() const
{
    if (m_otherDays.isEmpty())
        return QString();
    QStringList names;
    for (const QDateTime& day : m_otherDays)
        names.append(weekday(day, m_calendar));
    return QStringLiteral("Also planned for ") + names.join(QStringLiteral(", "));
}

QString WeekCard::doneTip() const
{
    return m_done ? QStringLiteral("Put it back") : QStringLiteral("Done");
}

double WeekCard::opacity() const
{
    return m_state.drag().draggingTaskID() == m_id ? 0.35 : 1.0;
}

QRectF WeekCard::doneButtonRect() const
{
    return layoutFor(width()).button;
}

// Changes and saves the task but not the card's copy: m_done and the layout follow at the next
// refresh().
void WeekCard::toggleDone()
{
    BenchActions::toggleDone(m_task);
    // A failed save is recorded in the store health; the new column stays.
    (void)saveBench(m_context);
}

// Places the button from the right edge, then the top row from the left, then the title below. It
// reads the members refresh() sets, so it must not run on values newer than the cache knows of.
// Boxes of absent pieces stay empty, which the tooltip test and the height rely on.
WeekCard::Layout WeekCard::measure(int width) const
{
    Layout layout;
    const GSFontModifier project = styled(projectStyle), mark = styled(weekMarkStyle), kind = styled(weekKindStyle),
                         title = styled(weekTitleStyle);
    const double right = width - weekInsetTrailing;
    const double metaHeight = std::max({lineHeight(project), lineHeight(mark), buttonSize});
    // Centres a piece on the top row, whose height is that of its tallest member. In a row 16 high
    // the 13-pixel button starts at 9 + 1.5 = 10.5.
    const auto centred = [&](double x, double w, double h) {
        return QRectF(x, weekInsetTop + (metaHeight - h) / 2, w, h);
    };
    layout.button = centred(right - buttonSize, buttonSize, buttonSize);
    const QFontMetricsF markMetrics(mark.font());
    const QString days = otherDaysMark();
    // Everything but the project name keeps its size; the name takes what is left.
    double fixed = 0;
    // These sums repeat the conditions and widths of the place() calls below. A mark added to one
    // and not the other would run into the button or waste room.
    if (m_leftOver)
        fixed += metaSpacing + markMetrics.horizontalAdvance(leftOverText);
    if (m_due)
        fixed += metaSpacing + weekDotSize;
    if (!days.isEmpty())
        fixed += metaSpacing + markMetrics.horizontalAdvance(days);
    // At width 200 the button starts at 200 - 9 - 13 = 178. With just a due dot, fixed is 7 + 5 =
    // 12, leaving 178 - 4 - 12 - 14 = 148 for the name: one 90 wide keeps 90, one 300 wide is cut
    // to 148. On a very narrow card the room stops at zero.
    const double nameRoom = std::max(0.0, layout.button.left() - minFlex - fixed - weekInsetLeading);
    const double nameWidth = std::min(nameRoom, QFontMetricsF(project.font()).horizontalAdvance(m_project));
    layout.project = centred(weekInsetLeading, nameWidth, lineHeight(project));
    // The extra half pixel keeps rounding from eliding a name that fits exactly.
    layout.projectShown = QFontMetricsF(project.font()).elidedText(m_project, Qt::ElideRight, nameWidth + 0.5);
    double x = layout.project.right();
    // Each call moves x past a gap and the piece, so the order of the calls is the order on the
    // card.
    const auto place = [&](double w, double h) {
        x += metaSpacing;
        const QRectF box = centred(x, w, h);
        x += w;
        return box;
    };
    if (m_leftOver)
        layout.leftOver = place(markMetrics.horizontalAdvance(leftOverText), lineHeight(mark));
    if (m_due)
        layout.dot = place(weekDotSize, weekDotSize);
    if (!days.isEmpty())
        layout.otherDays = place(markMetrics.horizontalAdvance(days), lineHeight(mark));

    const double titleTop = weekInsetTop + metaHeight + weekRowSpacing;
    double titleLeft = weekInsetLeading;
    if (m_kindMark) {
        const double w = QFontMetricsF(kind.font()).horizontalAdvance(*m_kindMark);
        layout.kind = QRectF(titleLeft, titleTop, w, lineHeight(kind));
        titleLeft += w + titleSpacing;
    }
    // The floor keeps a positive line width for the title on a card narrower than its insets and
    // kind mark.
    const double titleWidth = std::max(right - titleLeft, 20.0);
    // Done titles are struck through; the card is measured again when that changes.
    QFont titleFont = title.font();
    titleFont.setStrikeOut(m_done);
    layout.titleLines = layTitleOut(m_title, titleFont, titleWidth);
    // An empty title still takes up one line.
    const double lines = std::max(1, layout.titleLines->lineCount());
    layout.title = QRectF(titleLeft, titleTop, titleWidth, lines * lineHeight(title));
    // The kind mark counts too, as its line may be taller than a one-line title; without a mark
    // its bottom is 0 and has no effect. Rounding up means the cast in heightForWidth() cuts
    // nothing off.
    layout.height = std::ceil(std::max(layout.title.bottom(), layout.kind.bottom()) + weekInsetBottom);
    return layout;
}

QSize WeekCard::sizeHint() const
{
    // Its list fixes its height to what the text needs at the list's width
    // (WeekCardList), so the layouts never take a height from here; measuring
    // the text at whatever width the card has before they place it would
    // only be thrown away.
    return {220, height()};
}

int WeekCard::heightForWidth(int width) const
{
    return int(layoutFor(width).height);
}

const WeekCard::Layout& WeekCard::layoutFor(int width) const
{
    return m_layout.at(width, look(), [&] { return measure(width); });
}

void WeekCard::paintEvent(QPaintEvent*)
{
    const Look current = look();
    const Palette& palette = current.palette;
    const Layout& layout = layoutFor(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before the first stroke, so ground, text and marks all fade together while the task is
    // dragged.
    painter.setOpacity(opacity());
    const QRectF bounds = QRectF(rect());
    CardGround::paint(painter, bounds, weekCornerRadius, isHovering() ? palette.cardh : palette.card, stripeColour(),
                      weekStripeWidth);
    QColor border = palette.rule;
    if (m_leftOver) {
        border = palette.accent;
        border.setAlphaF(0.45f);
    }
    KitPainting::strokeRoundedInside(painter, bounds, weekCornerRadius, border);

    painter.setFont(styled(projectStyle).font());
    painter.setPen(projectColour());
    painter.drawText(layout.project, Qt::AlignLeft | Qt::AlignVCenter, layout.projectShown);
    const QFont markFont = styled(weekMarkStyle).font();
    if (m_leftOver)
        KitPainting::drawText(painter, layout.leftOver, leftOverText, markFont, palette.accent);
    if (m_due) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_due->urgency == DueUrgency::normal ? palette.dim
                                                              : color(m_due->urgency, current.theme, palette));
        painter.drawEllipse(layout.dot);
    }
    if (!m_otherDays.isEmpty())
        KitPainting::drawText(painter, layout.otherDays, otherDaysMark(), markFont, palette.dim);

    // The done button: a ring, filled with a check once done.
    const QRectF ring = layout.button.adjusted(0.5, 0.5, -0.5, -0.5);
    // Clears the brush the due dot may have left, which would otherwise fill the open ring.
    painter.setBrush(Qt::NoBrush);
    if (m_done) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.accent);
        painter.drawEllipse(ring);
        painter.setFont(styled(checkStyle).font());
        painter.setPen(palette.bg);
        painter.drawText(layout.button, Qt::AlignCenter, QStringLiteral(u"\u2713"));
    } else {
        QColor stroke = palette.dim;
        stroke.setAlphaF(0.7f);
        painter.setPen(QPen(stroke, 1));
        // The ring is inset by half a pixel on each side, so its one-pixel stroke stays within the
        // button's box: 12 across plus two halves makes 13.
        painter.drawEllipse(ring);
    }

    if (m_kindMark)
        KitPainting::drawText(painter, layout.kind, *m_kindMark, styled(weekKindStyle).font(),
                              color(m_kind, current.theme, palette));
    painter.setPen(m_done ? palette.done : palette.ink);
    // The lines take the pen set just above, while the strike-through is already in the font they
    // were laid out with.
    layout.titleLines->draw(&painter, layout.title.topLeft());
}

bool WeekCard::event(QEvent* event)
{
    // Sees every event before anything else handles it, tooltips included.
    m_reach.follow(*event);
    if (event->type() == QEvent::ToolTip) {
        // The button, the dot and the other-days mark carry their own tips.
        const QPointF at = static_cast<QHelpEvent*>(event)->pos();
        const Layout& layout = layoutFor(width());
        const auto near = [&at](const QRectF& box) {
            // Small targets get three pixels more on each side, so the 5-pixel dot answers over
            // 11. The empty test comes first, because a box never placed would otherwise grow into
            // a 6-pixel target at the card's corner.
            return !box.isEmpty() && box.adjusted(-3, -3, 3, 3).contains(at);
        };
        QString tip;
        if (near(layout.button))
            tip = doneTip();
        else if (m_due && near(layout.dot))
            tip = QStringLiteral("Due ") + m_due->text;
        else if (near(layout.otherDays))
            tip = otherDaysHelp();
        else if (m_task.project())
            tip = m_project + QStringLiteral(u" \u2014 double-click to open");
        // Set before the base class handles this same event, so the tip shown is the one for the
        // spot under the pointer. Away from the marks, a task without a project gets an empty
        // text, which clears the previous tip.
        setToolTip(tip);
    }
    return PressableCard::event(event);
}

void WeekCard::keyPressEvent(QKeyEvent* event)
{
    // Keys that m_reach does not take go on to the base class.
    if (!m_reach.pressed(*event, [this] { m_state.modals().setTaskModalID(m_id); }))
        PressableCard::keyPressEvent(event);
}

void WeekCard::contextMenuEvent(QContextMenuEvent* event)
{
    Q_EMIT menuRequested(this, event->globalPos());
}

// Keeps the done button out of the card's own presses; mouseReleaseEvent() handles it instead.
bool WeekCard::pressesAt(QPointF at) const
{
    return !doneButtonRect().contains(at);
}

void WeekCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && doneButtonRect().contains(event->position()))
        toggleDone();
    PressableCard::mouseReleaseEvent(event);
}

void WeekCard::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Leaves out the done button, so two quick clicks on it do not open the modal as well.
    if (event->button() == Qt::LeftButton && !doneButtonRect().contains(event->position()))
        m_state.modals().setTaskModalID(m_id);
}

void WeekCard::dragBegins()
{
    // The preview counts every planned day as past, shows no other days and
    // is taken before this card fades as the dragged one.
    WeekCard preview(m_state, m_context, m_task, QDateTime(QDate(9999, 12, 31), QTime(0, 0), Qt::UTC), std::nullopt,
                     m_calendar);
    // The preview has no parent to take a look from, so it is given this card's. This comes before
    // measuring, since fonts and text scale depend on it.
    LookScope::set(&preview, look());
    preview.refresh(QDateTime::currentDateTimeUtc());
    // Needs the refresh() above: the height follows from the title and marks it read. grab() then
    // renders the preview at this size without showing it.
    preview.resize(int(previewWidth), preview.heightForWidth(int(previewWidth)));
    const QPixmap pixmap = preview.grab();

    m_state.drag().setDraggingTaskID(m_id);
    m_state.drag().setDraggingFromDay(m_showingDay);
    // The callback captures nothing of the card, so it can still end the drag after the card is
    // gone.
    m_state.drag().watchDrag([](BenchDrag& drag) { drag.endTaskDrag(); });
    auto* mime = new QMimeData;
    mime->setText(WeekDrag::payload(m_task, m_showingDay));
    // Owned by the window: a drop rebuilds the columns, and this card with them.
    auto* drag = new QDrag(window());
    // The drag takes ownership of the mime data.
    drag->setMimeData(mime);
    drag->setPixmap(pixmap);
    // Blocks until the drag ends, and a drop may have destroyed this card by then, so no member
    // may be used after this call.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

void WeekCard::dragEnterEvent(QDragEnterEvent* event)
{
    // The test looks at dropped alone, yet entered is called next, so a drop target has to set
    // both functions.
    if (!event->mimeData()->hasText() || !m_dropTarget.dropped)
        return;
    m_dropTarget.entered();
    event->acceptProposedAction();
}

void WeekCard::dropEvent(QDropEvent* event)
{
    // The handler's answer decides whether the drop counts as accepted; with no handler it is
    // refused.
    event->setAccepted(m_dropTarget.dropped && m_dropTarget.dropped(*event->mimeData(), event->modifiers()));
}

#include "moc_week_card.cpp"
