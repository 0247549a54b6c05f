#include "board/project_card.h"

#include "app/app_state.h"
#include "model/category.h"
#include "model/project.h"
#include "model/project_figures.h"
#include "model/project_task.h"
#include "model/project_task_leads.h"
#include "model/remote_source.h"
#include "model/short_month_day.h"
#include "platform/calendar.h"
#include "screenkit/card_ground.h"
#include "time/time_keeper.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/outside_text.h"
#include "ui/status_colors.h"
#include "ui/unseen_dot.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace {

const GSFont cardNameStyle = GSFontStyles::semiStyle(15, GSFont::TextStyle::body);
const GSFont cardCountStyle = GSFont::monoMeta;
const GSFont cardMetaStyle = GSFont::sectionLabel;
const GSFont cardGlyphStyle = GSFont::monoLines;
const GSFont cardNextStyle = GSFont::body;

constexpr double insetTop = 14, insetLeading = 21, insetTrailing = 15, insetBottom = 13;
constexpr double rowSpacing = 9, markSpacing = 10, nextInset = 9, cardStripWidth = 6, cornerRadius = 10;
constexpr double dotSize = 6;
constexpr int cardWrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

QRectF wrapped(const QFont& font, const QString& text, double x, double y, double width)
{
    const QRectF bound = QFontMetricsF(font).boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e6), cardWrapFlags, text);
    return {x, y, width, bound.height()};
}

} // namespace

ProjectCard::ProjectCard(AppState& state, Project& project, QWidget* parent)
    : PressableCard(parent), m_state(state), m_project(project), m_id(project.id()),
      m_unseenDot(new UnseenDot(dotSize, this))
{
    m_unseenDot->hide();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The name and the next action wrap, so the card's height follows its width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    // The dragged card fades, and comes back when the drag ends.
    connect(&m_state.drag(), &BenchDrag::draggingProjectIDChanged, this, qOverload<>(&QWidget::update));
}

void ProjectCard::refresh(const QHash<QString, ProjectRollup>& rollups, const ProjectFigures& figures,
                          const ProjectTaskLeads& leads, const QDateTime& now)
{
    const Calendar calendar = Calendar::current();
    m_name = m_project.name();
    m_count = figures.taskCountText();
    m_category = m_project.categoryName();
    const Category* category = m_project.category();
    m_categoryColour.reset();
    if (category && !category->isDeleted())
        m_categoryColour = look().theme == Theme::light ? category->hue().light : category->hue().dark;
    m_accent = category && !category->isDeleted() ? category->hue().border : look().palette.rule;
    m_hours = figures.loggedSeconds >= 60 ? TimeKeeper::formatHoursMinutes(figures.loggedSeconds) : QString();
    m_next = m_project.nextAction(ProjectRollup::forProject(rollups, m_project), leads, figures);
    const QDateTime& touched = figures.lastTouched;
    m_stale = !m_project.isFinished() && touched.secsTo(now) > staleSeconds;
    m_staleTip = m_stale ? QStringLiteral("Nothing touched since %1").arg(shortMonthDay(touched, calendar)) : QString();
    const RemoteSource* remote = m_project.remote();
    m_readStale =
        m_next.kind == QueueLine::Kind::step && m_next.nextKind == NextKind::review && remote && remote->isStale(now);
    m_unseen = figures.hasUnseen;
    m_dueColour.reset();
    m_dueTip.clear();
    if (const auto due = Project::mostUrgentDue(leads.openDue, now, calendar)) {
        m_dueColour = color(due->due.urgency, look().theme, look().palette);
        m_dueTip = QStringLiteral("\u201C%1\u201D \u2014 due %2").arg(due->task->title(), due->due.text);
    }
    const std::optional<QString> query = m_state.search().benchQuery();
    m_matches = !query || m_project.matches(*query);
    setFocusPolicy(m_matches ? Qt::TabFocus : Qt::NoFocus);
    m_layout.forget();
    updateGeometry();
    update();
    placeUnseenDot();
}

void ProjectCard::placeUnseenDot()
{
    m_unseenDot->showIn(layoutFor(width()).unseen);
}

double ProjectCard::opacity() const
{
    if (m_state.drag().draggingProjectID() == m_id)
        return 0.35;
    return m_matches ? 1.0 : 0.25;
}

ProjectCard::Layout ProjectCard::measure(int width) const
{
    const double scale = look().textScale;
    Layout layout;
    const double right = width - insetTrailing;
    const QFontMetricsF countMetrics(styled(cardCountStyle).font());
    const double countWidth = countMetrics.horizontalAdvance(m_count);
    double marksLeft = right - countWidth;
    layout.count = {marksLeft, insetTop + 2, countWidth, countMetrics.height()};
    if (m_dueColour) {
        marksLeft -= markSpacing + dotSize;
        layout.due = {marksLeft, insetTop + 6, dotSize, dotSize};
    }
    if (m_unseen) {
        const double size = dotSize * scale;
        marksLeft -= markSpacing + size;
        layout.unseen = {marksLeft, insetTop + 6, size, size};
    }
    layout.name = wrapped(styled(cardNameStyle).font(), m_name, insetLeading, insetTop,
                          std::max(marksLeft - 8 - insetLeading, 20.0));
    const double rowA = std::max(layout.name.bottom(), layout.count.bottom());
    const QFontMetricsF meta(styled(cardMetaStyle).font());
    layout.category = {insetLeading, rowA + rowSpacing, right - insetLeading, meta.height()};
    if (!m_hours.isEmpty()) {
        // Beside the category, or at the row's start without one.
        const double offset = m_category.isEmpty() ? 0 : meta.horizontalAdvance(m_category) + 8;
        layout.hours = {insetLeading + offset, layout.category.top(), meta.horizontalAdvance(m_hours),
                        layout.category.height()};
    }
    layout.rule = layout.category.bottom() + rowSpacing;
    const double top = layout.rule + nextInset;
    double textLeft = insetLeading;
    if (m_next.kind == QueueLine::Kind::step) {
        const GSFontModifier glyph = styled(cardGlyphStyle);
        const double glyphWidth = QFontMetricsF(glyph.font()).horizontalAdvance(::glyph(m_next.nextKind));
        layout.glyph = {insetLeading, top, glyphWidth, glyph.scaledSize() * 1.45};
        textLeft += glyphWidth + 8;
    }
    layout.next = wrapped(styled(cardNextStyle).font(), m_next.text, textLeft, top, right - textLeft);
    layout.height = std::ceil(std::max(layout.next.bottom(), layout.glyph.bottom()) + insetBottom);
    return layout;
}

QSize ProjectCard::sizeHint() const
{
    // A card is as wide as its column lets it be, and as high as that width
    // needs; until the column has placed it, as high as the usual width needs.
    const int wide = testAttribute(Qt::WA_Resized) && width() > 0 ? width() : 280;
    return {280, heightForWidth(wide)};
}

int ProjectCard::heightForWidth(int width) const
{
    return int(layoutFor(width).height);
}

const ProjectCard::Layout& ProjectCard::layoutFor(int width) const
{
    return m_layout.at(width, look(), [&] { return measure(width); });
}

void ProjectCard::paintEvent(QPaintEvent*)
{
    const Look current = look();
    const Palette& palette = current.palette;
    const Layout layout = layoutFor(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    const QRectF bounds = QRectF(rect());
    QColor strip = m_accent;
    strip.setAlphaF(m_stale ? 0.3 : 1.0);
    CardGround::paint(painter, bounds, cornerRadius, isHovering() ? palette.cardh : palette.card, strip,
                      cardStripWidth);
    QColor border = m_accent;
    border.setAlphaF(0.35);
    KitPainting::strokeRoundedInside(painter, bounds, cornerRadius, border);

    painter.setFont(styled(cardNameStyle).font());
    painter.setPen(palette.ink);
    painter.drawText(layout.name, cardWrapFlags, m_name);
    if (m_dueColour)
        painter.setBrush(*m_dueColour), painter.setPen(Qt::NoPen), painter.drawEllipse(layout.due);
    painter.setFont(styled(cardCountStyle).font());
    painter.setPen(palette.ink2);
    painter.drawText(layout.count, Qt::AlignLeft | Qt::AlignTop, m_count);
    painter.setFont(styled(cardMetaStyle).font());
    painter.setPen(m_categoryColour.value_or(palette.dim));
    painter.drawText(layout.category, Qt::AlignLeft | Qt::AlignVCenter, m_category);
    if (!m_hours.isEmpty()) {
        painter.setPen(palette.dim);
        painter.drawText(layout.hours, Qt::AlignLeft | Qt::AlignVCenter, m_hours);
    }
    painter.fillRect(QRectF(insetLeading, layout.rule, width() - insetLeading - insetTrailing, 1), palette.rule);
    if (m_next.kind == QueueLine::Kind::step) {
        painter.setFont(styled(cardGlyphStyle).font());
        QColor kind = color(m_next.nextKind, current.theme, palette);
        // What the glyph says is only as good as the last read that got through.
        kind.setAlphaF(kind.alphaF() * (m_readStale ? 0.4 : 1.0));
        painter.setPen(kind);
        painter.drawText(layout.glyph, Qt::AlignLeft | Qt::AlignVCenter, ::glyph(m_next.nextKind));
    }
    painter.setFont(styled(cardNextStyle).font());
    painter.setPen(m_next.kind == QueueLine::Kind::step ? palette.ink2 : palette.dim);
    painter.drawText(layout.next, cardWrapFlags, m_next.text);
}

QRectF ProjectCard::markRect(Mark mark) const
{
    const Layout layout = layoutFor(width());
    switch (mark) {
    case Mark::kindGlyph:
        return layout.glyph;
    case Mark::due:
        return layout.due;
    case Mark::hours:
        return layout.hours;
    }
    return {};
}

QString ProjectCard::toolTipAt(QPoint at) const
{
    const Layout layout = layoutFor(width());
    // The small marks take a few points around them, so they can be found.
    auto over = [at](const QRectF& mark) { return !mark.isEmpty() && mark.adjusted(-3, -3, 3, 3).contains(at); };
    if (m_readStale && over(layout.glyph))
        return QStringLiteral("As of the last read that got through \u2014 the latest one did not");
    if (m_dueColour && over(layout.due))
        return m_dueTip;
    if (over(layout.hours))
        return QStringLiteral("Hours logged on %1").arg(m_name);
    return m_staleTip;
}

bool ProjectCard::event(QEvent* event)
{
    m_reach.follow(*event);
    if (event->type() == QEvent::Resize || event->type() == LookScope::changeEventType())
        placeUnseenDot();
    if (event->type() != QEvent::ToolTip)
        return PressableCard::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    // An empty tooltip shows none.
    if (const QString tip = toolTipAt(help->pos()); tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), OutsideText::tip(tip), this);
    return true;
}

void ProjectCard::dragBegins()
{
    Q_EMIT dragStarted(this);
}

bool ProjectCard::clicked()
{
    open();
    return true;
}

void ProjectCard::open()
{
    m_state.closeModals();
    m_state.place().setOpenProjectID(m_id);
}

void ProjectCard::keyPressEvent(QKeyEvent* event)
{
    if (!m_reach.pressed(*event, [this] { open(); }))
        PressableCard::keyPressEvent(event);
}

void ProjectCard::dragEnterEvent(QDragEnterEvent* event)
{
    m_dropTarget.enter(*event);
}

void ProjectCard::dropEvent(QDropEvent* event)
{
    m_dropTarget.drop(*event);
}

void ProjectCard::contextMenuEvent(QContextMenuEvent* event)
{
    Q_EMIT menuRequested(this, event->globalPos());
}

#include "moc_project_card.cpp"
