#include "timescreens/time_log_row.h"

#include "model/project_task.h"
#include "model/time_entry.h"
#include "time/time_export.h"
#include "time/time_keeper.h"
#include "time/time_log.h"
#include "timescreens/project_dot_colour.h"
#include "ui/kit_painting.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

const GSFont dayLabelStyle = GSFont::sectionLabel;
const GSFont dayTotalStyle = GSFont::monoMeta;
const GSFont rowStartStyle = GSFont::monoTiny;
const GSFont rowTitleStyle = GSFont::body;
const GSFont rowNoteStyle = GSFont::smallLines;
const GSFont rowRunningStyle = GSFont::label;
const GSFont rowDurationStyle = GSFont::monoMeta;
const GSFont rowEditStyle = GSFont::buttonSmall;

constexpr int rowInsetX = 20;
constexpr int rowInsetY = 10;
constexpr int rowGap = 12;
constexpr int boxSide = 13;
constexpr int dotSide = 7;

double lineHeight(const GSFontModifier& style)
{
    return GSFont::naturalLineHeight(style.style.face, style.scaledSize()) + style.lineSpacing();
}

QString runningText()
{
    return QStringLiteral("RUNNING");
}

QString editText()
{
    return QStringLiteral("Edit");
}

QString startOf(const TimeEntry& entry, const TimeKeeper& clock)
{
    // The hour and minute of the shared start text.
    return TimeExport::startText(entry.startedAt(), TimeExport::zoneOf(clock.currentCalendar())).right(8).left(5);
}

} // namespace

TimeLogRow::TimeLogRow(TimeLog& log, TimeEntry& entry, QWidget* parent) : KitWidget(parent), m_log(log), m_entry(entry)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(QString());
}

QSize TimeLogRow::sizeHint() const
{
    const double title = lineHeight(styled(rowTitleStyle));
    const double note = m_entry.note().isEmpty() ? 0 : 2 + lineHeight(styled(rowNoteStyle));
    return {480, int(std::ceil(title + note)) + 2 * rowInsetY};
}

QRect TimeLogRow::checkBoxRect() const
{
    return QRect(rowInsetX, (height() - boxSide) / 2, boxSide, boxSide);
}

QRect TimeLogRow::editRect() const
{
    const QSizeF size = KitPainting::textSize(editText(), styled(rowEditStyle).font());
    const int width = int(std::ceil(size.width()));
    return QRect(this->width() - rowInsetX - width, 0, width, height());
}

void TimeLogRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = look().palette;
    const TimeKeeper& clock = m_log.clock();
    const QRectF box = QRectF(checkBoxRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_log.isSelected(m_entry)) {
        painter.setPen(palette.accent);
        painter.setBrush(palette.accent);
    } else {
        painter.setPen(palette.rule);
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawRoundedRect(box, 3, 3);

    double x = checkBoxRect().right() + 1 + rowGap;
    const QFont startFont = styled(rowStartStyle).font();
    const QString start = startOf(m_entry, clock);
    const double startWidth = KitPainting::textSize(start, startFont).width();
    KitPainting::drawText(painter, QRectF(x, 0, startWidth + 1, height()), start, startFont, palette.dim);
    x += startWidth + rowGap;

    painter.setPen(Qt::NoPen);
    painter.setBrush(projectDotColour(m_entry.project(), palette));
    painter.drawEllipse(QRectF(x, (height() - dotSide) / 2.0, dotSide, dotSide));
    x += dotSide + rowGap;

    // From the right: Edit, the duration, RUNNING.
    const QRect edit = editRect();
    KitPainting::drawText(painter, edit, editText(), styled(rowEditStyle).font(), palette.dim);
    double right = edit.left() - rowGap;
    const QFont durationFont = styled(rowDurationStyle).font();
    const QString duration = TimeKeeper::formatClock(m_entry.seconds(clock.now()));
    const double durationWidth = KitPainting::textSize(duration, durationFont).width();
    right -= durationWidth;
    KitPainting::drawText(painter, QRectF(right, 0, durationWidth + 1, height()), duration, durationFont, palette.ink2);
    if (m_entry.isRunning()) {
        const QFont runningFont = styled(rowRunningStyle).font();
        const double runningWidth = KitPainting::textSize(runningText(), runningFont).width();
        right -= rowGap + runningWidth;
        KitPainting::drawText(painter, QRectF(right, 0, runningWidth + 1, height()), runningText(), runningFont,
                              palette.accent);
    }
    const double titleWidth = std::max(0.0, right - 10 - x);

    const QFont titleFont = styled(rowTitleStyle).font();
    const QFontMetricsF titleMetrics(titleFont);
    const double titleHeight = lineHeight(styled(rowTitleStyle));
    const bool hasNote = !m_entry.note().isEmpty();
    const double noteHeight = hasNote ? 2 + lineHeight(styled(rowNoteStyle)) : 0;
    double y = (height() - titleHeight - noteHeight) / 2;
    const QString project =
        m_entry.projectTitle().isEmpty() ? QStringLiteral("Deleted project") : m_entry.projectTitle();
    const ProjectTask* task = m_entry.linkedTask();
    const QString projectShown = titleMetrics.elidedText(project, Qt::ElideRight, titleWidth);
    KitPainting::drawText(painter, QRectF(x, y, titleWidth, titleHeight), projectShown, titleFont, palette.ink);
    if (task && projectShown == project) {
        const double used = titleMetrics.horizontalAdvance(project);
        const QString rest = titleMetrics.elidedText(QStringLiteral("  \u00B7  ") + task->title(), Qt::ElideRight,
                                                     std::max(0.0, titleWidth - used));
        KitPainting::drawText(painter, QRectF(x + used, y, titleWidth - used, titleHeight), rest, titleFont,
                              palette.ink2);
    }
    if (hasNote) {
        y += titleHeight + 2;
        const QFont noteFont = styled(rowNoteStyle).font();
        const QString note =
            QFontMetricsF(noteFont).elidedText(m_entry.note().split(u'\n').constFirst(), Qt::ElideRight, titleWidth);
        KitPainting::drawText(painter, QRectF(x, y, titleWidth, noteHeight - 2), note, noteFont, palette.dim);
    }
}

QUuid TimeLogRow::entryID() const
{
    return m_entry.id();
}

bool TimeLogRow::event(QEvent* event)
{
    m_reach.follow(*event);
    return KitWidget::event(event);
}

void TimeLogRow::keyPressEvent(QKeyEvent* event)
{
    // Space is the box's key, as on any check box; Return opens the sheet.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (!event->isAutoRepeat())
            m_log.toggleSelection(m_entry);
        return;
    }
    if (!m_reach.pressed(*event, [this] { m_log.openEdit(m_entry); }))
        KitWidget::keyPressEvent(event);
}

void TimeLogRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    if (checkBoxRect().adjusted(-4, -4, 4, 4).contains(at))
        m_log.toggleSelection(m_entry);
    else if (editRect().contains(at))
        m_log.openEdit(m_entry);
}

TimeLogDayHeader::TimeLogDayHeader(const TimeLog& log, QString label, QList<TimeEntry*> entries, QWidget* parent)
    : KitWidget(parent), m_log(log), m_label(std::move(label)), m_entries(std::move(entries))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString TimeLogDayHeader::total() const
{
    return TimeKeeper::formatClock(m_log.total(m_entries));
}

QSize TimeLogDayHeader::sizeHint() const
{
    const double line = lineHeight(styled(dayTotalStyle));
    return {300, int(std::ceil(line)) + 18};
}

void TimeLogDayHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Palette& palette = look().palette;
    painter.fillRect(rect(), palette.sunk);
    const QRectF inner = QRectF(rect()).adjusted(20, 9, -20, -9);
    KitPainting::drawText(painter, inner, m_label, styled(dayLabelStyle).font(), palette.dim);
    const QFont totalFont = styled(dayTotalStyle).font();
    const QString shown = total();
    const double width = KitPainting::textSize(shown, totalFont).width();
    KitPainting::drawText(painter, QRectF(inner.right() - width, inner.top(), width + 1, inner.height()), shown,
                          totalFont, palette.ink2);
}

#include "moc_time_log_row.cpp"
