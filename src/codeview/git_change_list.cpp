#include "codeview/git_change_list.h"

#include "codeview/list_walk.h"
#include "codeview/sidebar_row_painter.h"
#include "ui/font_faces.h"
#include "ui/gs_font.h"
#include "ui/keyboard_reach.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/status_colors.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

using Case = GitChange::Kind::Case;

constexpr double changeHeaderInset = 6;
constexpr double changeHeaderBand = 28;
constexpr double changeRowHeight = 26;
constexpr double changeIconSize = 20;
constexpr double changeSpacing = 6;
constexpr double changeLetterWidth = 14;
constexpr double changeListBottom = 10;

const GSFont changeTitleFont = GSFont::label;
const GSFont changeCountFont = GSFont::monoTiny;
const GSFont changeNameFont = GSFont::body;
const GSFont changeDetailFont = GSFont::monoTiny;
const GSFont changeLetterFont = GSFont::mono;

QColor letterColour(const GitChange::Kind& kind, Theme theme)
{
    switch (kind.value) {
    case Case::deleted:
        return themeRed(theme);
    case Case::conflict:
        return themeAmber(theme);
    case Case::modified:
    case Case::added:
    case Case::renamed:
    case Case::copied:
    case Case::typeChanged:
    case Case::untracked:
        return themeGreen(theme);
    }
    return themeGreen(theme);
}

QString changeDetail(const GitChange& change)
{
    const QString folder = GitPanelTexts::folderOf(change.path);
    if (!change.origin)
        return folder;
    return QStringLiteral("← ") + GitPanelTexts::fileName(*change.origin) + QStringLiteral("  ") + folder;
}

} // namespace

GitChangeList::GitChangeList(QWidget* parent) : KitWidget(parent)
{
    setObjectName(QStringLiteral("gitChangeList"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Changed files"));
}

void GitChangeList::setLines(QList<Line> lines)
{
    if (lines == m_lines)
        return;
    // The keyboard stays on the same header or file when it is still listed.
    std::optional<Line> keyed =
        m_keyed >= 0 && m_keyed < m_lines.size() ? std::optional(m_lines[m_keyed]) : std::nullopt;
    m_lines = std::move(lines);
    m_hovered = -1;
    m_hoveredAction = -1;
    m_keyed = -1;
    if (keyed) {
        m_keyed = lineOf(keyed->section, keyed->change ? std::optional(keyed->change->path) : std::nullopt);
        // A file just staged or unstaged keeps the keyboard in its new section.
        if (m_keyed < 0 && keyed->change) {
            const auto moved = std::ranges::find_if(m_lines, [&](const Line& line) {
                return line.change && line.change->path == keyed->change->path;
            });
            m_keyed = moved == m_lines.end() ? -1 : moved - m_lines.begin();
        }
        if (m_keyed < 0 && !m_lines.isEmpty())
            m_keyed = 0;
    }
    measure();
}

std::optional<GitChangeList::Line> GitChangeList::keyedLine() const
{
    return m_keyed >= 0 && m_keyed < m_lines.size() ? std::optional(m_lines[m_keyed]) : std::nullopt;
}

void GitChangeList::takeKeyboard()
{
    // Coming from elsewhere, the keyboard lands on the file in front when the
    // list holds it, whatever line it was on last (a line that may have gone
    // since, as a conflict's once it is resolved).
    if (!hasFocus()) {
        const auto selected = std::ranges::find_if(
            m_lines, [this](const Line& line) { return line.change && m_selected == line.change->path; });
        if (selected != m_lines.end())
            m_keyed = selected - m_lines.begin();
    }
    setFocus(Qt::ShortcutFocusReason);
    moveKeyed(0);
}

void GitChangeList::setSelectedPath(const std::optional<QString>& path)
{
    if (std::exchange(m_selected, path) != path)
        update();
}

bool GitChangeList::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    if (event->type() == LookScope::changeEventType())
        measure();
    return handled;
}

void GitChangeList::measure()
{
    // Rows grow with the text scale from their heights at scale 1.
    const double text = std::ceil(QFontMetricsF(styled(changeNameFont).font()).height());
    const double rowHeight = std::max(changeRowHeight, text + 8);
    const double bandHeight = std::max(changeHeaderBand, text + 10);
    m_tops = {0};
    m_tops.reserve(m_lines.size() + 1);
    for (const Line& line : std::as_const(m_lines))
        m_tops.append(m_tops.last() + (line.change ? rowHeight : changeHeaderInset + bandHeight));
    setMinimumHeight(sizeHint().height());
    updateGeometry();
    update();
}

QSize GitChangeList::sizeHint() const
{
    return {200, int(std::ceil(m_tops.last() + changeListBottom))};
}

QRectF GitChangeList::lineRect(qsizetype line) const
{
    return {0, m_tops[line], double(width()), m_tops[line + 1] - m_tops[line]};
}

QRectF GitChangeList::bandRect(qsizetype line) const
{
    const QRectF frame = lineRect(line);
    return m_lines[line].change ? frame : frame.adjusted(0, changeHeaderInset, 0, 0);
}

qsizetype GitChangeList::lineAt(double y) const
{
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
    const qsizetype line = after - m_tops.cbegin() - 1;
    return line >= 0 && line < m_lines.size() ? line : -1;
}

qsizetype GitChangeList::lineOf(Section section, const std::optional<QString>& path) const
{
    for (qsizetype line = 0; line < m_lines.size(); ++line) {
        const Line& each = m_lines[line];
        if (each.section == section && (path ? each.change && each.change->path == *path : !each.change))
            return line;
    }
    return -1;
}

QRectF GitChangeList::letterRect(qsizetype line) const
{
    const QRectF band = bandRect(line);
    const double right = band.right() - 12;
    if (m_lines[line].change)
        return {right - changeLetterWidth, band.top(), changeLetterWidth, band.height()};
    const QFont font = styled(changeCountFont).font();
    const QSizeF size = KitPainting::textSize(QString::number(m_lines[line].count), font) + QSizeF(12, 2);
    return {right - size.width(), band.center().y() - size.height() / 2, size.width(), size.height()};
}

qsizetype GitChangeList::actionCount(qsizetype line) const
{
    return showsActions(line) && actionsOf ? actionsOf(m_lines[line]).size() : 0;
}

bool GitChangeList::showsActions(qsizetype line) const
{
    return line >= 0 && (line == m_hovered || (line == m_keyed && m_keyboardShown && hasFocus()));
}

QRectF GitChangeList::actionRect(qsizetype line, qsizetype index) const
{
    const QRectF band = bandRect(line);
    const qsizetype count = actionsOf ? actionsOf(m_lines[line]).size() : 0;
    const double end = letterRect(line).left() - changeSpacing;
    const double start = end - count * changeIconSize - std::max<qsizetype>(0, count - 1) * changeSpacing;
    return {start + index * (changeIconSize + changeSpacing), band.center().y() - changeIconSize / 2, changeIconSize,
            changeIconSize};
}

void GitChangeList::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (qsizetype line = std::max<qsizetype>(lineAt(event->rect().top()), 0);
         line < m_lines.size() && m_tops[line] < event->rect().bottom() + 1; ++line) {
        if (m_lines[line].change)
            paintRow(painter, line);
        else
            paintHeader(painter, line);
        if (line == m_keyed && m_keyboardShown && hasFocus())
            SidebarRowPainter::paintKeyedRing(painter, bandRect(line), look().palette);
    }
}

void GitChangeList::paintHeader(QPainter& painter, qsizetype line) const
{
    const Palette& palette = look().palette;
    const Line& header = m_lines[line];
    const QRectF band = bandRect(line);
    const QRectF inner = band.adjusted(12, 0, -12, 0);
    const QRectF chevron(inner.left(), inner.top(), 10, inner.height());
    KitPainting::drawChevron(painter, chevron,
                             header.isOpen ? KitPainting::ChevronPoint::down : KitPainting::ChevronPoint::right,
                             palette.dim);

    const QRectF capsule = letterRect(line);
    KitPainting::fillRounded(painter, capsule, KitPainting::capsuleRadius(capsule), palette.chip);
    painter.setFont(styled(changeCountFont).font());
    painter.setPen(palette.ink2);
    painter.drawText(capsule, Qt::AlignCenter, QString::number(header.count));

    double right = capsule.left() - 4;
    if (actionCount(line) > 0) {
        paintActions(painter, line);
        right = actionRect(line, 0).left() - 4;
    }
    const QFont font = styled(changeTitleFont).font();
    const QRectF title(chevron.right() + changeSpacing, inner.top(), right - chevron.right() - changeSpacing,
                       inner.height());
    KitPainting::drawText(
        painter, title,
        QFontMetricsF(font).elidedText(GitPanelTexts::sectionTitle(header.section), Qt::ElideRight, title.width()),
        font, palette.ink2);
}

void GitChangeList::paintRow(QPainter& painter, qsizetype line) const
{
    const Look shown = look();
    const Palette& palette = shown.palette;
    const GitChange& change = *m_lines[line].change;
    const QRectF frame = lineRect(line);
    if (m_selected && *m_selected == change.path) {
        painter.fillRect(frame, palette.card);
    } else if (line == m_hovered) {
        QColor hover = palette.cardh;
        hover.setAlphaF(hover.alphaF() / 2);
        painter.fillRect(frame, hover);
    }

    const QRectF letter = letterRect(line);
    painter.setFont(styled(changeLetterFont).font());
    painter.setPen(letterColour(change.kind, shown.theme));
    painter.drawText(letter, Qt::AlignCenter, GitPanelTexts::kindLetter(change.kind));

    double right = letter.left() - 4;
    if (actionCount(line) > 0) {
        paintActions(painter, line);
        right = actionRect(line, 0).left() - 4;
    }
    // The name keeps its width; the folder gives way first, from its start.
    const QRectF text(frame.left() + 28, frame.top(), std::max(0.0, right - frame.left() - 28), frame.height());
    const QFont nameFont = styled(changeNameFont).font();
    const QFontMetricsF nameMetrics(nameFont);
    const bool deleted = change.kind.value == Case::deleted;
    const QString name = nameMetrics.elidedText(GitPanelTexts::fileName(change.path), Qt::ElideRight, text.width());
    const double nameWidth = nameMetrics.horizontalAdvance(name);
    const QColor nameColour = deleted ? palette.ink3 : palette.ink;
    KitPainting::drawText(painter, text, name, nameFont, nameColour);
    if (deleted) {
        const double middle = text.center().y() + 0.5;
        painter.setPen(QPen(palette.ink3, 1));
        painter.drawLine(QPointF(text.left(), middle), QPointF(text.left() + nameWidth, middle));
    }
    const QString detail = changeDetail(change);
    const double detailLeft = nameWidth + changeSpacing;
    if (detail.isEmpty() || detailLeft >= text.width())
        return;
    // The folder sits on the name's baseline.
    const QFont detailFont = styled(changeDetailFont).font();
    const double baseline = text.center().y() + (nameMetrics.ascent() - nameMetrics.descent()) / 2;
    painter.setFont(GSFont::whole(detailFont));
    painter.setPen(palette.dim);
    painter.drawText(QPointF(text.left() + detailLeft, baseline),
                     QFontMetricsF(detailFont).elidedText(detail, Qt::ElideLeft, text.width() - detailLeft));
}

void GitChangeList::paintActions(QPainter& painter, qsizetype line) const
{
    const Palette& palette = look().palette;
    const QList<Action> actions = actionsOf(m_lines[line]);
    painter.setFont(GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), 10));
    for (qsizetype index = 0; index < actions.size(); ++index) {
        const QRectF icon = actionRect(line, index);
        const bool hovered = line == m_hovered && index == m_hoveredAction;
        if (hovered)
            KitPainting::fillRounded(painter, icon, 4, palette.cardh);
        painter.setPen(hovered ? palette.ink : palette.ink2);
        painter.drawText(icon, Qt::AlignCenter, QString(actions[index].glyph));
    }
}

QString GitChangeList::toolTipAt(const QPointF& point) const
{
    const qsizetype line = lineAt(point.y());
    if (line < 0 || !bandRect(line).contains(point))
        return {};
    if (actionsOf && showsActions(line)) {
        const QList<Action> actions = actionsOf(m_lines[line]);
        for (qsizetype index = 0; index < actions.size(); ++index) {
            if (actionRect(line, index).contains(point))
                return actions[index].help;
        }
    }
    const Line& each = m_lines[line];
    if (!each.change)
        return {};
    if (letterRect(line).contains(point))
        return GitPanelTexts::kindDescription(each.change->kind);
    return each.change->path;
}

void GitChangeList::mouseMoveEvent(QMouseEvent* event)
{
    qsizetype line = lineAt(event->position().y());
    if (line >= 0 && !bandRect(line).contains(event->position()))
        line = -1;
    qsizetype action = -1;
    if (line >= 0 && actionsOf) {
        const qsizetype count = actionsOf(m_lines[line]).size();
        for (qsizetype index = 0; index < count; ++index) {
            if (actionRect(line, index).contains(event->position()))
                action = index;
        }
    }
    if (line != m_hovered || action != m_hoveredAction) {
        m_hovered = line;
        m_hoveredAction = action;
        update();
    }
    setToolTip(toolTipAt(event->position()));
}

void GitChangeList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype line = lineAt(event->position().y());
    if (line < 0 || !bandRect(line).contains(event->position()))
        return;
    m_keyed = line;
    m_keyboardShown = false;
    if (actionsOf) {
        const QList<Action> actions = actionsOf(m_lines[line]);
        for (qsizetype index = 0; index < actions.size(); ++index) {
            if (actionRect(line, index).contains(event->position())) {
                actions[index].run();
                return;
            }
        }
    }
    activate(line);
}

void GitChangeList::activate(qsizetype line)
{
    const Line& each = m_lines[line];
    if (each.change) {
        if (open)
            open(each.change->path);
    } else if (toggle) {
        toggle(each.section);
    }
}

void GitChangeList::leaveEvent(QEvent* event)
{
    KitWidget::leaveEvent(event);
    m_hovered = -1;
    m_hoveredAction = -1;
    update();
}

void GitChangeList::focusOutEvent(QFocusEvent* event)
{
    KitWidget::focusOutEvent(event);
    update();
}

void GitChangeList::moveKeyed(int step)
{
    if (m_lines.isEmpty())
        return;
    m_keyed = m_keyed < 0 ? 0 : std::clamp<qsizetype>(m_keyed + step, 0, m_lines.size() - 1);
    m_keyboardShown = true;
    // The list is the content of the panel's scroll view.
    ListWalk::reveal(*this, lineRect(m_keyed));
    update();
}

void GitChangeList::keyPressEvent(QKeyEvent* event)
{
    if (const std::optional<int> step = ListWalk::step(*event)) {
        moveKeyed(*step);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_keyed < 0) {
            moveKeyed(0);
            return;
        }
        m_keyboardShown = true;
        activate(m_keyed);
        return;
    default:
        break;
    }
    if (KeyboardReach::asksForMenu(*event) && m_keyed >= 0) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint(), event->modifiers());
        contextMenuEvent(&menu);
        return;
    }
    KitWidget::keyPressEvent(event);
}

void GitChangeList::contextMenuEvent(QContextMenuEvent* event)
{
    const qsizetype line = event->reason() == QContextMenuEvent::Keyboard ? m_keyed : lineAt(event->pos().y());
    if (line < 0 || !menuOf)
        return;
    QMenu* menu = menuOf(m_lines[line]);
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The keyboard's menu opens at the row the keyboard is on, also when the
    // platform sends the Menu key's event with the pointer's place.
    const QPoint below = bandRect(line).bottomLeft().toPoint() + QPoint(28, 0);
    menu->popup(event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(below) : event->globalPos());
}

#include "moc_git_change_list.cpp"
