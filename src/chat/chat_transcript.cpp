/*
 * Shows a scrolling column of chat rows and lets the user select text, follow links and open tool
 * output. Row positions, heights and pictures come from a column object, reached for layout
 * through an accessor that first hands it the current size and look. A mouse position is resolved
 * to a row and a place in its picture; a press records what it landed on, and the release follows
 * the link or toggles the row. The keyboard reaches the same links and toggles as targets.
 * Selection and target name rows by index, so replacing the rows clears them, while sideways
 * offsets are kept by row id.
 */
#include "chat/chat_transcript.h"

#include "chat/chat_row_layout.h"
#include "chat/chat_text.h"
#include "ui/look_scope.h"
#include "ui/scroll_geometry.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const GSFont emptyTitle = GSFont::body;
const GSFont emptyText = GSFont::small;
constexpr double emptyTop = 6;
constexpr double emptySpacing = 6;
constexpr double lineStep = 40;
constexpr double thumbWidth = 3;
constexpr int spinInterval = 80;

QColor selectionColour(const Palette& palette)
{
    QColor colour = palette.accent;
    colour.setAlphaF(0.35f);
    return colour;
}

} // namespace

ChatTranscript::ChatTranscript(QWidget* parent) : KitWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // over links and text.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_spin.setInterval(spinInterval);
    // One step moves the bright stroke by one of eight places, so a full turn takes 8 × 80 = 640
    // ms.
    connect(&m_spin, &QTimer::timeout, this, [this] {
        ++m_spinStep;
        update();
    });
}

ChatTranscript::~ChatTranscript() = default;

QSize ChatTranscript::sizeHint() const
{
    return {360, 400};
}

QSize ChatTranscript::minimumSizeHint() const
{
    return {120, 80};
}

// The frame is handed over on each call, so a new width, height or look reaches the column before
// anything is read from it. Code that goes to `m_column` directly gets the frame of the last such
// call; it suits plain reads, or places where this accessor has just run.
ChatColumn& ChatTranscript::column() const
{
    m_column.setFrame({.width = rowWidth(), .viewport = double(height()), .look = look()});
    return m_column;
}

const QList<ChatRow>& ChatTranscript::rows() const
{
    return m_column.rows();
}

void ChatTranscript::setRows(QList<ChatRow> rows)
{
    // Sideways offsets are keyed by id, so a row that is still present keeps its scroll even if
    // its index changed; entries for ids that are gone are erased here.
    QSet<QString> kept;
    for (const ChatRow& row : rows)
        kept.insert(row.id);
    for (auto offset = m_offsets.begin(); offset != m_offsets.end();)
        offset = kept.contains(offset.key()) ? std::next(offset) : m_offsets.erase(offset);
    column().setRows(std::move(rows));
    // These three hold row indexes, which may point at other rows once the list is replaced.
    m_anchor.reset();
    m_focus.reset();
    m_target.reset();
    update();
}

void ChatTranscript::apply(const QList<ChatRow>& rows, const ChatRows::Change& change)
{
    column().apply(rows, change);
    update();
}

void ChatTranscript::setWorking(bool working)
{
    // Starting a running QTimer begins its interval anew, so repeated calls with the same state
    // could hold the spinner still if they came faster than its interval.
    if (m_column.isWorking() == working)
        return;
    m_column.setWorking(working);
    if (working)
        m_spin.start();
    else
        m_spin.stop();
    update();
}

bool ChatTranscript::isWorking() const
{
    return m_column.isWorking();
}

void ChatTranscript::setEmptyState(std::optional<EmptyState> empty)
{
    if (m_empty == empty)
        return;
    m_empty = std::move(empty);
    update();
}

double ChatTranscript::rowWidth() const
{
    // The floor of 1 keeps the width positive when the widget is narrower than its two side
    // paddings.
    return std::max(1.0, width() - 2 * sidePadding);
}

const ChatPicture& ChatTranscript::picture(qsizetype index) const
{
    return column().picture(index);
}

qsizetype ChatTranscript::laidOutCount() const
{
    return m_column.laidOutCount();
}

double ChatTranscript::offset() const
{
    return m_column.offset();
}

double ChatTranscript::contentHeight() const
{
    return column().contentHeight();
}

QRectF ChatTranscript::rowRect(qsizetype index)
{
    ChatColumn& rows = column();
    // The row's picture is asked for before its top and height are read, so that the rectangle
    // reflects any layout this brings about.
    rows.settle();
    rows.picture(index);
    return QRectF(sidePadding, rows.rowTop(index) - rows.offset(), rowWidth(), rows.rowHeight(index));
}

// Where row `index` starts in view coordinates.
QPointF ChatTranscript::rowOrigin(qsizetype index) const
{
    return QPointF(sidePadding, m_column.rowTop(index) - m_column.offset());
}

void ChatTranscript::scrollTo(const std::optional<QString>& id, Anchor anchor)
{
    column().scrollTo(id, anchor);
    update();
}

bool ChatTranscript::isAtEnd() const
{
    return column().isAtEnd();
}

void ChatTranscript::setOffset(double offset)
{
    column().setOffset(offset);
    update();
}

bool ChatTranscript::isOpen(const QString& id) const
{
    return m_column.isOpen(id);
}

void ChatTranscript::toggle(const QString& id)
{
    // False means the column changed nothing for this id, so selection and picture stay as they
    // are.
    if (!column().toggle(id))
        return;
    const auto found = std::ranges::find(rows(), id, &ChatRow::id);
    if (m_anchor && m_anchor->row == found - rows().begin()) {
        m_anchor.reset();
        m_focus.reset();
    }
    update();
}

std::vector<double> ChatTranscript::offsets(qsizetype index) const
{
    // A row that was never shifted sideways has no entry and gives an empty list, not one zero for
    // each box.
    return m_offsets.value(rows()[index].id);
}

void ChatTranscript::setOpener(AddressOpener opener)
{
    m_opener = std::move(opener);
}

void ChatTranscript::follow(const QString& address)
{
    // Replies may carry web pages and the app's own links; a link of the
    // app only ever shows something, and is asked about first.
    const QUrl url(address);
    // Any other scheme, such as file or mailto, is dropped without a word. So is a relative
    // address, whose scheme is empty.
    const QString scheme = url.scheme().toLower();
    if (scheme == "http"_L1 || scheme == "https"_L1 || scheme == "tavrin"_L1)
        m_opener.open(url);
}

// QWidget's own event handler uses Tab to move the focus before keyPressEvent would see it, so
// both Tab keys are taken out here and marked as handled.
bool ChatTranscript::event(QEvent* event)
{
    // Tab walks the rows' targets before it leaves the transcript.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return KitWidget::event(event);
}

void ChatTranscript::resizeEvent(QResizeEvent* event)
{
    // Only a repaint is needed: the column is given the new size when painting next asks for it.
    KitWidget::resizeEvent(event);
    update();
}

// An empty rectangle means there is nothing to scroll with, and callers test for that before
// painting or grabbing. In a view 360 wide the thumb spans x from 354 to 357.
QRectF ChatTranscript::thumbRect() const
{
    const ScrollGeometry geometry{double(height()), contentHeight(), offset()};
    if (!geometry.showsThumb())
        return {};
    return QRectF(width() - thumbWidth - 3, geometry.thumbTop(), thumbWidth, geometry.thumbLength());
}

void ChatTranscript::paintEvent(QPaintEvent*)
{
    ChatColumn& shownRows = column();
    shownRows.settle();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look shown = look();
    // The empty state stands in for everything else: with no rows, neither the spinner nor the
    // thumb is drawn over it.
    if (rows().isEmpty() && m_empty) {
        paintEmpty(painter);
        return;
    }
    // Painting starts at the row under the top edge and stops at the first one that begins at or
    // below the bottom edge. Rows outside the view cost nothing here, however long the
    // conversation is.
    const double top = shownRows.offset();
    for (qsizetype index = std::max<qsizetype>(0, shownRows.rowAt(top));
         index < rows().size() && shownRows.rowTop(index) < top + height(); ++index)
        picture(index).paint(painter, rowOrigin(index), offsets(index), selectionOf(index),
                             selectionColour(shown.palette));
    if (shownRows.isWorking())
        paintWorking(painter, shownRows.rowsBottom() + (rows().isEmpty() ? 0 : rowSpacing) - top);
    // The ring shows only when focus came by Tab or Backtab, so a click into the transcript does
    // not bring it up.
    if (m_target && m_keyboardFocus)
        if (const auto rect = targetRect(*m_target)) {
            painter.setPen(QPen(shown.palette.accent, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(rect->adjusted(-3, -2, 3, 2), 4, 4);
        }
    if (const QRectF thumb = thumbRect(); !thumb.isEmpty()) {
        QColor colour = shown.palette.ink;
        colour.setAlphaF(isHovering() || m_thumbGrab ? 0.45f : 0.2f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(thumb, thumbWidth / 2, thumbWidth / 2);
    }
}

void ChatTranscript::paintEmpty(QPainter& painter)
{
    const Look shown = look();
    const double width = rowWidth();
    const ChatPicture::Text title = ChatText::plain(
        m_empty->title, {.style = emptyTitle, .colour = shown.palette.ink, .wrapWidth = width}, shown.textScale,
        {sidePadding, endPadding + emptyTop});
    // The text hangs from the bottom of the title as laid out, so a title that wraps onto more
    // lines pushes it down.
    const ChatPicture::Text text = ChatText::plain(
        m_empty->text, {.style = emptyText, .colour = shown.palette.dim, .wrapWidth = width}, shown.textScale,
        {sidePadding, title.bounds.bottom() + emptySpacing});
    for (const ChatPicture::Text* part : {&title, &text}) {
        painter.setPen(part->colour);
        part->layout->draw(&painter, part->origin);
    }
}

void ChatTranscript::paintWorking(QPainter& painter, double top)
{
    // A small spinner of eight strokes, the brightest turning.
    const QPointF centre(sidePadding + ChatColumn::workingHeight / 2, top + ChatColumn::workingHeight / 2);
    QColor ink = look().palette.dim;
    // The shifted origin must be undone afterwards, because the focus ring and the thumb are
    // painted with the same painter.
    painter.save();
    painter.translate(centre);
    for (int stroke = 0; stroke < 8; ++stroke) {
        QColor colour = ink;
        // Opacity runs from 0.15 to 1 around the circle. At step 0 stroke 7 is the brightest, with
        // 0.15 + 0.85 × 7 / 7 = 1; at step 1 it is stroke 6, since (6 + 1) % 8 is 7. The light
        // therefore travels against the order in which the strokes are drawn.
        colour.setAlphaF(float(0.15 + 0.85 * double((stroke + m_spinStep) % 8) / 7.0));
        painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -3.5), QPointF(0, -6.5));
        painter.rotate(45);
    }
    painter.restore();
}

// Adding the scroll offset turns a view position into a column position, which finds the row; the
// local position is then measured from that row's own origin. A hit names a row and does not
// promise that the position lies on a text, link or box in it.
std::optional<ChatTranscript::Hit> ChatTranscript::hitAt(QPointF position) const
{
    if (rows().isEmpty())
        return std::nullopt;
    const qsizetype index = column().rowAt(position.y() + offset());
    return Hit{index, position - rowOrigin(index), picture(index), offsets(index)};
}

// A press uses the exact form, so it starts a selection only on a text. A drag uses the nearest
// form, so the selection keeps following the pointer through margins and gaps. A negative text
// index from the picture means it found no place, and the caller then keeps the point it had.
std::optional<ChatTranscript::Point> ChatTranscript::pointAt(QPointF position, Snap snap)
{
    const auto hit = hitAt(position);
    if (!hit)
        return std::nullopt;
    if (const auto place = hit->picture.placeAt(hit->local, hit->offsets))
        return Point{hit->row, place->text, place->position};
    if (snap == Snap::exact)
        return std::nullopt;
    const ChatPicture::Place place = hit->picture.nearestPlace(hit->local, hit->offsets);
    if (place.text < 0)
        return std::nullopt;
    return Point{hit->row, place.text, place.position};
}

// An empty list means nothing in the row is selected; otherwise there is one slot for each text,
// left blank where the text is not selectable or lies outside the range. With points as row, text
// and position, a selection from {2, 0, 5} to {4, 1, 3} takes text 0 of row 2 from 5 to its end,
// all selectable texts of row 3, and in row 4 text 0 whole and text 1 up to 3.
std::vector<std::optional<ChatPicture::Selected>> ChatTranscript::selectionOf(qsizetype index) const
{
    std::vector<std::optional<ChatPicture::Selected>> selected;
    if (!m_anchor || !m_focus || *m_anchor == *m_focus)
        return selected;
    // The anchor stays where the drag began and the focus may lie before it, so the two are put in
    // order first.
    const Point from = std::min(*m_anchor, *m_focus);
    const Point to = std::max(*m_anchor, *m_focus);
    if (index < from.row || index > to.row)
        return selected;
    const ChatPicture& row = picture(index);
    selected.resize(row.texts.size());
    for (std::size_t text = 0; text < row.texts.size(); ++text) {
        if (!row.texts[text].selectable)
            continue;
        const Point start{index, int(text), 0};
        const Point end{index, int(text), row.texts[text].layout->text().size()};
        if (end < from || to < start)
            continue;
        const qsizetype first = from < start ? 0 : from.position;
        const qsizetype last = to < end ? to.position : end.position;
        selected[text] = ChatPicture::Selected{first, last};
    }
    return selected;
}

QString ChatTranscript::selectedText() const
{
    if (!m_anchor || !m_focus || *m_anchor == *m_focus)
        return {};
    const Point from = std::min(*m_anchor, *m_focus);
    const Point to = std::max(*m_anchor, *m_focus);
    QStringList parts;
    for (qsizetype index = from.row; index <= to.row; ++index) {
        const ChatPicture& row = picture(index);
        const auto selected = selectionOf(index);
        // The selection's positions come from the layout and fit the shown text too, because its
        // line breaks were restored one character for one. Pieces from separate texts and rows are
        // joined by a line break.
        for (std::size_t text = 0; text < selected.size(); ++text)
            if (selected[text])
                parts << ChatText::shownText(row.texts[text])
                             .mid(selected[text]->start, selected[text]->end - selected[text]->start);
    }
    return parts.join(u'\n');
}

void ChatTranscript::selectAll()
{
    if (rows().isEmpty())
        return;
    m_anchor = Point{0, 0, 0};
    const ChatPicture& last = picture(rows().size() - 1);
    const int texts = int(last.texts.size());
    // The end lies at position 0 of a text one past the last, so it sorts after every position in
    // the row. With two texts it is text 2, and texts 0 and 1 are both taken to their ends.
    m_focus = Point{rows().size() - 1, texts, 0};
    update();
}

void ChatTranscript::wheelEvent(QWheelEvent* event)
{
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    // Pixel deltas are used as they come; otherwise 120 units of angle, one notch of a common
    // wheel, make one step. A notch towards the user gives -120, so dy is -40 and the offset grows
    // by 40.
    double dx = !pixels.isNull() ? pixels.x() : angle.x() / 120.0 * lineStep;
    double dy = !pixels.isNull() ? pixels.y() : angle.y() / 120.0 * lineStep;
    if (event->modifiers() & Qt::ShiftModifier)
        std::swap(dx, dy);
    // Sideways movement shifts only the box under the pointer, and the hit test is spared when the
    // wheel moves straight up or down.
    if (const auto hit = dx != 0 ? hitAt(event->position()) : std::nullopt) {
        if (const int box = hit->picture.boxAt(hit->local); box >= 0) {
            shiftBoxes(hit->row, -dx, box);
            update();
        }
    }
    if (dy != 0)
        setOffset(offset() - dy);
    event->accept();
}

void ChatTranscript::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return KitWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const QPointF position = event->position();
    // The thumb is tested first, over a strip wider than it is drawn: everything from 4 to its
    // left out to the edge, the last 10 pixels of the view. The height is not tested, so a press
    // above or below the thumb grabs it too, and the distance from its top is kept for the drag.
    if (const QRectF thumb = thumbRect(); !thumb.isEmpty() && position.x() >= thumb.left() - 4) {
        m_thumbGrab = position.y() - thumb.top();
        return;
    }
    m_anchor.reset();
    m_focus.reset();
    if (const auto hit = hitAt(position)) {
        // Links and toggles are only remembered here and act on release. The toggle is kept by row
        // id because rows may be added or replaced while the button is down.
        if (const auto link = hit->picture.linkAt(hit->local, hit->offsets)) {
            m_pressedLink = link;
            return;
        }
        if (hit->picture.toggle && hit->picture.toggle->contains(hit->local)) {
            m_pressedToggle = rows()[hit->row].id;
            return;
        }
    }
    m_anchor = pointAt(position, Snap::exact);
    m_focus = m_anchor;
    m_selecting = m_anchor.has_value();
    update();
}

void ChatTranscript::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF position = event->position();
    if (m_thumbGrab) {
        const ScrollGeometry geometry{double(height()), contentHeight(), offset()};
        const double travel = std::max(1.0, geometry.travel());
        // The pointer less the grab distance is the thumb's wanted top, which is scaled from the
        // thumb's travel to the scroll range. With the pointer at 114, a grab of 10, a travel of
        // 200 and a range of 1000, the offset becomes (114 - 10 - 4) / 200 × 1000 = 500.
        setOffset((position.y() - *m_thumbGrab - 4) / travel * geometry.range());
        return;
    }
    if (m_selecting) {
        // A drag past an edge scrolls on by how far it went past.
        if (position.y() < 0)
            setOffset(offset() + position.y());
        else if (position.y() > height())
            setOffset(offset() + position.y() - height());
        // The view has already scrolled, so the pointer's height is clamped to the view and the
        // focus lands in the row now at that edge. Without a place there, the previous focus
        // stays.
        if (const auto point =
                pointAt(QPointF(position.x(), std::clamp(position.y(), 0.0, height() - 1.0)), Snap::nearest))
            m_focus = point;
        update();
        return;
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (const auto hit = hitAt(position)) {
        if (hit->picture.linkAt(hit->local, hit->offsets) ||
            (hit->picture.toggle && hit->picture.toggle->contains(hit->local) &&
             ChatRowLayout::opens(rows()[hit->row])))
            shape = Qt::PointingHandCursor;
        else if (hit->picture.placeAt(hit->local, hit->offsets))
            shape = Qt::IBeamCursor;
    }
    setCursor(shape);
}

void ChatTranscript::mouseReleaseEvent(QMouseEvent* event)
{
    m_thumbGrab.reset();
    m_selecting = false;
    // The pressed state is taken and cleared before the hit test can return early, so a press that
    // ends nowhere cannot act on a later release.
    const auto link = std::exchange(m_pressedLink, std::nullopt);
    const auto pressed = std::exchange(m_pressedToggle, std::nullopt);
    const auto hit = hitAt(event->position());
    if (!hit)
        return;
    // Sliding off before letting go cancels: the release must be over a link with the pressed
    // address, or on the toggle of the pressed row.
    if (link && hit->picture.linkAt(hit->local, hit->offsets) == link)
        follow(*link);
    else if (pressed && rows()[hit->row].id == *pressed && hit->picture.toggle &&
             hit->picture.toggle->contains(hit->local))
        toggle(*pressed);
    update();
}

void ChatTranscript::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A word, as text views pick one.
    const auto point = pointAt(event->position(), Snap::exact);
    if (!point)
        return;
    // The point's position indexes this text directly. In "run make-all now" a double click at 5
    // walks back to 4 and on to 8, which selects "make"; the hyphen ends the word. Where no letter
    // or digit touches the position, start and end stay equal and nothing is selected.
    const QString text = ChatText::shownText(picture(point->row).texts[std::size_t(point->text)]);
    qsizetype start = point->position;
    qsizetype end = point->position;
    while (start > 0 && text[start - 1].isLetterOrNumber())
        --start;
    while (end < text.size() && text[end].isLetterOrNumber())
        ++end;
    m_anchor = Point{point->row, point->text, start};
    m_focus = Point{point->row, point->text, end};
    update();
}

// Lists what Tab can stop at in one row, in the order it is walked: the toggle first, marked by -1
// for text and link, then the links text by text.
QList<ChatTranscript::Target> ChatTranscript::targets(qsizetype row)
{
    QList<Target> found;
    const ChatPicture& shown = picture(row);
    if (shown.toggle && ChatRowLayout::opens(rows()[row]))
        found << Target{row, -1, -1};
    for (std::size_t text = 0; text < shown.texts.size(); ++text)
        for (int link = 0; link < shown.texts[text].links.size(); ++link)
            found << Target{row, int(text), link};
    return found;
}

void ChatTranscript::moveTarget(Toward toward)
{
    const bool forward = toward == Toward::next;
    if (rows().isEmpty()) {
        focusNextPrevChild(forward);
        return;
    }
    // From the current target, else from the rows on screen; only rows on
    // screen are walked, so a long conversation is never laid out whole.
    const qsizetype firstShown = m_column.rowAt(offset());
    const qsizetype lastShown = m_column.rowAt(offset() + height());
    // A target that was scrolled out of view is forgotten, so Tab resumes from what the user sees
    // now.
    if (m_target && (m_target->row < firstShown || m_target->row > lastShown))
        m_target.reset();
    qsizetype row = m_target ? m_target->row : (forward ? firstShown : lastShown);
    QList<Target> here = targets(row);
    // The index starts just outside the list, at -1 going forward or at its size going back, so
    // the first step lands on the first or last target. Rows without targets are passed over by
    // the same loop, and once the rows on screen run out the focus leaves the widget.
    qsizetype at = m_target ? here.indexOf(*m_target) : (forward ? -1 : here.size());
    for (;;) {
        at += forward ? 1 : -1;
        if (at >= 0 && at < here.size()) {
            m_target = here[at];
            break;
        }
        row += forward ? 1 : -1;
        if (row < firstShown || row > lastShown || row >= rows().size()) {
            m_target.reset();
            focusNextPrevChild(forward);
            return;
        }
        here = targets(row);
        at = forward ? -1 : here.size();
    }
    // A target cut off by an edge is scrolled fully past it, with one row spacing to spare.
    if (const auto rect = targetRect(*m_target)) {
        if (rect->top() < 0)
            setOffset(offset() + rect->top() - rowSpacing);
        else if (rect->bottom() > height())
            setOffset(offset() + rect->bottom() - height() + rowSpacing);
    }
    update();
}

std::optional<QRectF> ChatTranscript::targetRect(const Target& target)
{
    // Rows may have changed since the target was chosen, so each index is checked and a target
    // that no longer exists gives no rectangle.
    if (target.row >= rows().size())
        return std::nullopt;
    const ChatPicture& row = picture(target.row);
    const QPointF origin(sidePadding, m_column.rowTop(target.row) - offset());
    if (target.text < 0)
        return row.toggle ? std::optional(row.toggle->translated(origin)) : std::nullopt;
    if (std::size_t(target.text) >= row.texts.size())
        return std::nullopt;
    const ChatPicture::Text& text = row.texts[std::size_t(target.text)];
    if (target.link >= text.links.size())
        return std::nullopt;
    const ChatPicture::Link& link = text.links[target.link];
    const QPointF shown = row.shownOrigin(text, offsets(target.row)) + origin;
    QRectF area;
    for (int index = 0; index < text.layout->lineCount(); ++index) {
        const QTextLine line = text.layout->lineAt(index);
        // A link can wrap, so its part on each line is found by overlap and the parts are united.
        // With lines covering 0 to 20 and 20 to 40, a link of 10 characters at 15 gives 15 to 20
        // on the first line and 20 to 25 on the second. The result is one box around both.
        const qsizetype start = std::max<qsizetype>(line.textStart(), link.start);
        const qsizetype end = std::min<qsizetype>(line.textStart() + line.textLength(), link.start + link.length);
        if (start >= end)
            continue;
        const double left = line.cursorToX(int(start));
        const double right = line.cursorToX(int(end));
        area |= QRectF(left, line.y(), right - left, line.height());
    }
    return area.translated(shown);
}

void ChatTranscript::activate(const Target& target)
{
    if (target.text < 0) {
        toggle(rows()[target.row].id);
        return;
    }
    const ChatPicture& row = picture(target.row);
    follow(row.texts[std::size_t(target.text)].links[target.link].address);
}

void ChatTranscript::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        // With nothing selected the clipboard keeps what it had.
        if (const QString text = selectedText(); !text.isEmpty())
            QApplication::clipboard()->setText(text);
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Tab && modifiers == Qt::NoModifier)
        return moveTarget(Toward::next);
    // Shift+Tab usually arrives as a key of its own, Backtab, so that key is taken whatever
    // modifiers come with it.
    if ((event->key() == Qt::Key_Backtab) || (event->key() == Qt::Key_Tab && modifiers == Qt::ShiftModifier))
        return moveTarget(Toward::previous);
    if (m_target && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // A held key is swallowed but acts once; otherwise its repeats would open and close the
        // row in turn.
        if (!event->isAutoRepeat())
            activate(*m_target);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        return setOffset(offset() - lineStep);
    case Qt::Key_Down:
        return setOffset(offset() + lineStep);
    case Qt::Key_PageUp:
        // A page is nine tenths of the view, so some lines stay for orientation: a view 400 high
        // moves by 360 and keeps 40.
        return setOffset(offset() - height() * 0.9);
    case Qt::Key_PageDown:
        return setOffset(offset() + height() * 0.9);
    case Qt::Key_Home:
        return setOffset(0);
    case Qt::Key_End:
        return scrollTo(std::nullopt, Anchor::bottom);
    case Qt::Key_Left:
        return shiftBoxes(-lineStep);
    case Qt::Key_Right:
        return shiftBoxes(lineStep);
    default:
        break;
    }
    KitWidget::keyPressEvent(event);
}

void ChatTranscript::shiftBoxes(double dx)
{
    // The keyboard's sideways scroll: every code block, table and output on
    // screen moves together, as far as each one goes.
    const ChatColumn& shown = column();
    for (qsizetype index = std::max<qsizetype>(0, shown.rowAt(offset()));
         index < rows().size() && shown.rowTop(index) < offset() + height(); ++index)
        shiftBoxes(index, dx, std::nullopt);
    update();
}

void ChatTranscript::shiftBoxes(qsizetype index, double dx, std::optional<int> only)
{
    const ChatPicture& row = picture(index);
    // The list is fitted to the boxes the picture has now, with new ones starting at 0. Each
    // offset stays between 0 and its box's own range: at 80 of 100, a step of 40 stops at 100.
    // Without `only`, all boxes of the row move.
    std::vector<double>& shifted = m_offsets[rows()[index].id];
    shifted.resize(row.boxes.size(), 0);
    for (std::size_t box = 0; box < row.boxes.size(); ++box)
        if (!only || int(box) == *only)
            shifted[box] = std::clamp(shifted[box] + dx, 0.0, row.boxes[box].range());
}

void ChatTranscript::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    // Tabbing in picks the first target on screen, and tabbing in backwards the last. If there is
    // none, moveTarget passes the focus on at once, and the rest must not run for a widget that no
    // longer has it.
    if (m_keyboardFocus && !m_target) {
        m_target.reset();
        moveTarget(event->reason() == Qt::TabFocusReason ? Toward::next : Toward::previous);
        if (!hasFocus())
            return;
    }
    KitWidget::focusInEvent(event);
    update();
}

void ChatTranscript::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    KitWidget::focusOutEvent(event);
    update();
}

#include "moc_chat_transcript.cpp"
