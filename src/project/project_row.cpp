/*
 * Paints one project as a row of the list from values copied out of the model. refresh reads the
 * project, its figures and the search, and stores the texts, tones and flags; paintEvent, the
 * tooltip and the colours work from those and the current look, so a change in the project shows
 * after another refresh. The constructor does not call refresh, so the owner has to before the row
 * has anything to tell. A click acts on the window's state, while the context menu is left to the
 * owner through menuRequested.
 */
#include "project/project_row.h"

#include "app/app_state.h"
#include "model/category.h"
#include "model/project.h"
#include "model/short_month_day.h"
#include "platform/calendar.h"
#include "project/project_list_columns.h"
#include "project/project_list_order.h"
#include "ui/kit_painting.h"
#include "ui/status_colors.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace {
const GSFont rowStageStyle = GSFontStyles::monoStyle(10, GSFont::TextStyle::caption2);
const GSFont rowTagStyle = GSFontStyles::monoStyle(10.5, GSFont::TextStyle::caption2, 0.09);
const GSFont rowNameStyle = GSFontStyles::semiStyle(14, GSFont::TextStyle::body);
const GSFont rowNextStyle = GSFontStyles::sansStyle(12.5, GSFont::TextStyle::callout);
// sizeHint and paintEvent both count on this inset, above and below the text.
constexpr double rowVerticalInset = 15;
constexpr double nameTrailingGap = 16;
// The opacity of a row the search does not match.
constexpr double unmatchedOpacity = 0.25;
} // namespace

// The id is copied so that open() does not have to read the project.
ProjectRow::ProjectRow(AppState& state, Project& project, QWidget* parent)
    : KitButton(parent), m_state(state), m_project(project), m_id(project.id())
{
    setObjectName(QStringLiteral("projectRow"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &KitButton::clicked, this, &ProjectRow::open);
}

void ProjectRow::refresh(const QHash<QString, ProjectRollup>& rollups, const ProjectFigures& figures,
                         const ProjectTaskLeads& leads, const QDateTime& now)
{
    const Calendar calendar = Calendar::current();
    m_stageValue = m_project.stage();
    m_finished = m_project.isFinished();
    // Without a category there is no hue, and paintEvent falls back to the palette's dim.
    m_hue = m_project.category() ? std::optional(m_project.category()->hue()) : std::nullopt;
    m_stage = rawText(m_stageValue).toUpper();
    m_name = m_project.name();
    m_category = m_project.categoryName();
    if (m_finished) {
        m_next = m_project.statusLine(calendar);
        m_nextTone = NextTone::finished;
    } else {
        const QueueLine line = m_project.nextAction(ProjectRollup::forProject(rollups, m_project), leads, figures);
        m_next = line.text;
        m_nextTone = line.kind == QueueLine::Kind::step ? NextTone::action : NextTone::status;
    }
    const QDateTime& touched = figures.lastTouched;
    m_touched = ProjectListOrder::touchedAge(touched, now);
    m_touchedHelp = QStringLiteral("Last touched ") + shortMonthDay(touched, calendar);
    m_leftTooLong = ProjectListOrder::leftTooLong(m_project, touched, now);
    const std::optional<QString> query = m_state.search().benchQuery();
    // A missing or empty query dims nothing.
    m_dimmed = query && !query->isEmpty() && !m_project.matches(*query);
    // A repaint is enough: the row's height comes from the font, not from these values.
    update();
}

QColor ProjectRow::nextColour() const
{
    const Palette palette = look().palette;
    switch (m_nextTone) {
    case NextTone::finished:
        return palette.done;
    case NextTone::action:
        return palette.ink2;
    case NextTone::status:
        return palette.dim;
    }
    return palette.dim;
}

QColor ProjectRow::touchedColour() const
{
    return ProjectListOrder::touchedColour(
        m_leftTooLong ? ProjectListOrder::TouchAge::leftTooLong : ProjectListOrder::TouchAge::recent, look().palette);
}

void ProjectRow::open()
{
    m_state.closeModals();
    m_state.place().setOpenProjectID(m_id);
}

QSize ProjectRow::sizeHint() const
{
    // The name has the largest of the four styles, so it sets the height; the extra 1 is for the
    // rule at the bottom. A font height of 16.4 gives ceil(46.4) + 1 = 48.
    const double nameHeight = QFontMetricsF(styled(rowNameStyle).font()).height();
    return {600, int(std::ceil(nameHeight + 2 * rowVerticalInset)) + 1};
}

bool ProjectRow::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The same spans as in paintEvent, so the tip belongs to the touched column as drawn: 874
        // to 970 in a row 1000 wide at scale 1. Elsewhere a tip still showing is taken down.
        const auto spans = ProjectListColumns::of(width(), look().textScale).spans;
        const auto touched = spans[ProjectListColumns::touched];
        if (help->pos().x() >= touched.x && help->pos().x() <= touched.x + touched.width)
            QToolTip::showText(help->globalPos(), m_touchedHelp, this);
        else
            QToolTip::hideText();
        return true;
    }
    return KitButton::event(event);
}

void ProjectRow::contextMenuEvent(QContextMenuEvent* event)
{
    Q_EMIT menuRequested(event->globalPos());
}

void ProjectRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look current = look();
    const Palette& palette = current.palette;
    // Set before the first fill, so the background and the rule fade along with the text.
    if (m_dimmed)
        painter.setOpacity(unmatchedOpacity);
    const QColor background = isHovering() ? palette.cardh : (m_finished ? palette.sunk : palette.bg);
    painter.fillRect(rect(), background);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), palette.rule);

    const auto spans = ProjectListColumns::of(width(), current.textScale).spans;
    // What sizeHint added comes off again: a row 48 high less 30 of insets and 1 of rule leaves 17
    // for the text.
    const QRectF band(0, rowVerticalInset, width(), height() - 2 * rowVerticalInset - 1);
    const auto cell = [&](ProjectListColumns::Column column, double trailingGap = 0) {
        const auto span = spans[column];
        // The gap narrows the box that text is elided to, so a long name ends short of the next
        // column; a gap wider than the span gives an empty box, not a negative one.
        return QRectF(span.x, band.y(), std::max(0.0, span.width - trailingGap), band.height());
    };
    const auto draw = [&](const QRectF& box, const QString& text, const GSFont& style, const QColor& colour,
                          Qt::Alignment alignment = Qt::AlignLeft) {
        const QFont font = styled(style).font();
        painter.setFont(font);
        painter.setPen(colour);
        const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width());
        painter.drawText(box, int(alignment | Qt::AlignVCenter), shown);
    };

    draw(cell(ProjectListColumns::stage), m_stage, rowStageStyle, color(m_stageValue, current.theme, palette));
    draw(cell(ProjectListColumns::project, nameTrailingGap), m_name, rowNameStyle, palette.ink);
    // Finished is asked first, so such a row gives up its category's hue.
    const QColor categoryColour = m_finished ? palette.done
                                  : m_hue    ? (current.theme == Theme::dark ? m_hue->dark : m_hue->light)
                                             : palette.dim;
    draw(cell(ProjectListColumns::category), m_category, rowTagStyle, categoryColour);
    draw(cell(ProjectListColumns::next, 12), m_next, rowNextStyle, nextColour());
    // Right-aligned, to end at the same edge as the heading above it.
    draw(cell(ProjectListColumns::touched), m_touched, rowTagStyle, touchedColour(), Qt::AlignRight);
}

#include "moc_project_row.cpp"
