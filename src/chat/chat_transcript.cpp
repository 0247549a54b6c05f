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
// Estimates count lines of the reply face; only their sum matters.
constexpr double estimateLine = 20;
constexpr double estimateCharacter = 6.6;
constexpr double workingHeight = 16;
constexpr double endMarker = 1;
constexpr double emptyTop = 6;
constexpr double emptySpacing = 6;
constexpr double lineStep = 40;
constexpr double thumbWidth = 3;
constexpr int spinInterval = 80;
// Pictures of rows further than this from the view are let go.
constexpr qsizetype keptPictures = 120;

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
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_spin.setInterval(spinInterval);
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

void ChatTranscript::setRows(QList<ChatRow> rows)
{
    QSet<QString> kept;
    for (const ChatRow& row : rows)
        kept.insert(row.id);
    m_open.intersect(kept);
    for (auto offset = m_offsets.begin(); offset != m_offsets.end();)
        offset = kept.contains(offset.key()) ? std::next(offset) : m_offsets.erase(offset);
    m_rows = std::move(rows);
    m_measures.assign(std::size_t(m_rows.size()), {});
    for (qsizetype index = 0; index < m_rows.size(); ++index)
        m_measures[std::size_t(index)].height = estimate(m_rows[index]);
    m_anchor.reset();
    m_focus.reset();
    m_target.reset();
    update();
}

void ChatTranscript::apply(const QList<ChatRow>& rows, const ChatRows::Change& change)
{
    if (change.changed && *change.changed < m_rows.size()) {
        const std::size_t index = std::size_t(*change.changed);
        m_rows[*change.changed] = rows[*change.changed];
        m_measures[index].picture.reset();
        m_measures[index].width.reset();
    }
    if (change.appendedFrom) {
        for (qsizetype index = m_rows.size(); index < rows.size(); ++index) {
            m_rows.append(rows[index]);
            m_measures.push_back({.height = estimate(rows[index])});
        }
    }
    update();
}

void ChatTranscript::setWorking(bool working)
{
    if (m_working == working)
        return;
    m_working = working;
    if (working)
        m_spin.start();
    else
        m_spin.stop();
    update();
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
    return std::max(1.0, width() - 2 * sidePadding);
}

double ChatTranscript::estimate(const ChatRow& row) const
{
    const double scale = look().textScale;
    if (row.kind == ChatRow::Kind::tool)
        return estimateLine * scale;
    const double perLine = std::max(1.0, rowWidth() / (estimateCharacter * scale));
    double lines = 0;
    const QString shown = ChatRowLayout::shownText(row.text);
    for (const QStringView line : QStringView(shown).split(u'\n'))
        lines += std::max(1.0, std::ceil(double(line.size()) / perLine));
    return lines * estimateLine * scale;
}

const ChatPicture& ChatTranscript::picture(qsizetype index)
{
    Measure& measure = m_measures[std::size_t(index)];
    const double width = rowWidth();
    if (!measure.picture || measure.width != width) {
        const ChatRow& row = m_rows[index];
        const auto output = m_open.contains(row.id) ? ChatRowLayout::Output::open : ChatRowLayout::Output::closed;
        measure.picture = std::make_shared<const ChatPicture>(ChatRowLayout::layout(row, output, look(), width));
        measure.width = width;
        measure.height = measure.picture->height;
    }
    return *measure.picture;
}

void ChatTranscript::forgetPictures()
{
    for (Measure& measure : m_measures) {
        measure.picture.reset();
        measure.width.reset();
    }
}

qsizetype ChatTranscript::laidOutCount() const
{
    return std::ranges::count_if(m_measures, [](const Measure& measure) { return bool(measure.picture); });
}

double ChatTranscript::rowTop(qsizetype index) const
{
    double y = endPadding;
    for (qsizetype row = 0; row < index; ++row)
        y += m_measures[std::size_t(row)].height + rowSpacing;
    return y;
}

double ChatTranscript::rowsBottom() const
{
    if (m_rows.isEmpty())
        return endPadding;
    return rowTop(m_rows.size() - 1) + m_measures.back().height;
}

double ChatTranscript::trailHeight() const
{
    // The progress line, then the end marker, each after the column's spacing.
    return (m_working ? rowSpacing + workingHeight : 0) + (m_rows.isEmpty() ? 0 : rowSpacing) + endMarker + endPadding;
}

double ChatTranscript::contentHeight() const
{
    return rowsBottom() + trailHeight();
}

qsizetype ChatTranscript::rowAt(double y) const
{
    double top = endPadding;
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        const double bottom = top + m_measures[std::size_t(row)].height;
        if (y < bottom + rowSpacing)
            return row;
        top = bottom + rowSpacing;
    }
    return m_rows.size() - 1;
}

void ChatTranscript::clampTop()
{
    m_top = std::clamp(m_top, 0.0, std::max(0.0, contentHeight() - height()));
}

void ChatTranscript::settle()
{
    if (m_rows.isEmpty()) {
        m_top = 0;
        return;
    }
    if (m_laidWidth != rowWidth()) {
        m_laidWidth = rowWidth();
        forgetPictures();
    }
    if (m_pendingScroll) {
        const auto [id, anchor] = *m_pendingScroll;
        m_pendingScroll.reset();
        const auto found = std::ranges::find(m_rows, id, &ChatRow::id);
        if (found != m_rows.end() && anchor == Anchor::top) {
            const qsizetype index = found - m_rows.begin();
            // Measures above the row land first, then the view sits on it.
            for (qsizetype row = std::max<qsizetype>(0, index - 2); row <= index; ++row)
                picture(row);
            m_top = rowTop(index);
            m_atEnd = false;
        } else {
            m_atEnd = true;
        }
    }
    // What the view showed already stays where it was while rows that come
    // into view turn their estimates into measures: the first row on screen
    // laid out before is held in place.
    std::optional<std::pair<qsizetype, double>> held;
    for (qsizetype index = rowAt(m_top); !m_atEnd && index < m_rows.size() && rowTop(index) < m_top + height();
         ++index)
        if (m_measures[std::size_t(index)].picture && m_measures[std::size_t(index)].width == rowWidth()) {
            held = std::pair{index, rowTop(index) - m_top};
            break;
        }
    // Lays out what is on screen until nothing changes: a measure that
    // differs from its estimate moves what follows it.
    for (int pass = 0; pass < 8; ++pass) {
        if (m_atEnd)
            m_top = std::max(0.0, contentHeight() - height());
        const qsizetype first = rowAt(m_top);
        const double bottom = m_top + height();
        bool changed = false;
        double top = rowTop(first);
        for (qsizetype index = first; index < m_rows.size() && top < bottom; ++index) {
            const double before = m_measures[std::size_t(index)].height;
            const bool fresh = !m_measures[std::size_t(index)].picture ||
                               m_measures[std::size_t(index)].width != rowWidth();
            picture(index);
            const double after = m_measures[std::size_t(index)].height;
            if (fresh && after != before) {
                changed = true;
                // Without a held row, a row above the view's top keeps what
                // is shown in place.
                if (!m_atEnd && !held && top < m_top)
                    m_top += after - before;
            }
            top += after + rowSpacing;
        }
        if (held)
            m_top = rowTop(held->first) - held->second;
        if (!changed)
            break;
    }
    clampTop();
    dropFarPictures(rowAt(m_top), rowAt(m_top + height()));
}

void ChatTranscript::dropFarPictures(qsizetype first, qsizetype last)
{
    for (qsizetype index = 0; index < m_rows.size(); ++index)
        if (index < first - keptPictures || index > last + keptPictures)
            m_measures[std::size_t(index)].picture.reset();
}

QRectF ChatTranscript::rowRect(qsizetype index)
{
    settle();
    picture(index);
    return QRectF(sidePadding, rowTop(index) - m_top, rowWidth(), m_measures[std::size_t(index)].height);
}

void ChatTranscript::scrollTo(const std::optional<QString>& id, Anchor anchor)
{
    if (id && anchor == Anchor::top)
        m_pendingScroll = std::pair{*id, anchor};
    else
        m_atEnd = true;
    update();
}

bool ChatTranscript::isAtEnd() const
{
    return m_atEnd || m_top >= contentHeight() - height() - 1;
}

void ChatTranscript::setOffset(double offset)
{
    m_pendingScroll.reset();
    m_top = offset;
    clampTop();
    m_atEnd = m_top >= contentHeight() - height() - 1;
    update();
}

void ChatTranscript::toggle(const QString& id)
{
    const auto found = std::ranges::find(m_rows, id, &ChatRow::id);
    if (found == m_rows.end() || !ChatRowLayout::opens(*found))
        return;
    if (!m_open.remove(id))
        m_open.insert(id);
    const std::size_t index = std::size_t(found - m_rows.begin());
    m_measures[index].picture.reset();
    m_measures[index].width.reset();
    if (m_anchor && m_anchor->row == qsizetype(index)) {
        m_anchor.reset();
        m_focus.reset();
    }
    update();
}

std::vector<double>& ChatTranscript::offsets(qsizetype index)
{
    return m_offsets[m_rows[index].id];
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
    const QString scheme = url.scheme().toLower();
    if (scheme == "http"_L1 || scheme == "https"_L1 || scheme == "tavrin"_L1)
        m_opener.open(url);
}

bool ChatTranscript::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType())
        forgetPictures();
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
    KitWidget::resizeEvent(event);
    update();
}

QRectF ChatTranscript::thumbRect() const
{
    const ScrollGeometry geometry{double(height()), contentHeight(), m_top};
    if (!geometry.showsThumb())
        return {};
    return QRectF(width() - thumbWidth - 3, geometry.thumbTop(), thumbWidth, geometry.thumbLength());
}

void ChatTranscript::paintEvent(QPaintEvent*)
{
    settle();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look shown = look();
    if (m_rows.isEmpty() && m_empty) {
        paintEmpty(painter);
        return;
    }
    const double bottom = m_top + height();
    const qsizetype first = std::max<qsizetype>(0, rowAt(m_top));
    double top = rowTop(first);
    for (qsizetype index = first; index < m_rows.size() && top < bottom; ++index) {
        const ChatPicture& row = picture(index);
        row.paint(painter, QPointF(sidePadding, top - m_top), offsets(index), selectionOf(index),
                  selectionColour(shown.palette));
        top += row.height + rowSpacing;
    }
    if (m_working)
        paintWorking(painter, rowsBottom() + (m_rows.isEmpty() ? 0 : rowSpacing) - m_top);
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
    const QPointF centre(sidePadding + workingHeight / 2, top + workingHeight / 2);
    QColor ink = look().palette.dim;
    painter.save();
    painter.translate(centre);
    for (int stroke = 0; stroke < 8; ++stroke) {
        QColor colour = ink;
        colour.setAlphaF(float(0.15 + 0.85 * double((stroke + m_spinStep) % 8) / 7.0));
        painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -3.5), QPointF(0, -6.5));
        painter.rotate(45);
    }
    painter.restore();
}

std::optional<ChatTranscript::Point> ChatTranscript::pointAt(QPointF position, bool nearest)
{
    if (m_rows.isEmpty())
        return std::nullopt;
    const double y = position.y() + m_top;
    const qsizetype index = rowAt(y);
    const ChatPicture& row = picture(index);
    const QPointF local(position.x() - sidePadding, y - rowTop(index));
    if (const auto place = row.placeAt(local, offsets(index)))
        return Point{index, place->text, place->position};
    if (!nearest)
        return std::nullopt;
    const ChatPicture::Place place = row.nearestPlace(local, offsets(index));
    if (place.text < 0)
        return std::nullopt;
    return Point{index, place.text, place.position};
}

std::vector<std::optional<ChatPicture::Selected>> ChatTranscript::selectionOf(qsizetype index)
{
    std::vector<std::optional<ChatPicture::Selected>> selected;
    if (!m_anchor || !m_focus || *m_anchor == *m_focus)
        return selected;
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
    auto self = const_cast<ChatTranscript*>(this);
    const Point from = std::min(*m_anchor, *m_focus);
    const Point to = std::max(*m_anchor, *m_focus);
    QStringList parts;
    for (qsizetype index = from.row; index <= to.row; ++index) {
        const ChatPicture& row = self->picture(index);
        const auto selected = self->selectionOf(index);
        for (std::size_t text = 0; text < selected.size(); ++text)
            if (selected[text])
                parts << ChatText::shownText(row.texts[text])
                             .mid(selected[text]->start, selected[text]->end - selected[text]->start);
    }
    return parts.join(u'\n');
}

void ChatTranscript::selectAll()
{
    if (m_rows.isEmpty())
        return;
    m_anchor = Point{0, 0, 0};
    const ChatPicture& last = picture(m_rows.size() - 1);
    const int texts = int(last.texts.size());
    m_focus = Point{m_rows.size() - 1, texts, 0};
    update();
}

void ChatTranscript::wheelEvent(QWheelEvent* event)
{
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    double dx = !pixels.isNull() ? pixels.x() : angle.x() / 120.0 * lineStep;
    double dy = !pixels.isNull() ? pixels.y() : angle.y() / 120.0 * lineStep;
    if (event->modifiers() & Qt::ShiftModifier)
        std::swap(dx, dy);
    if (dx != 0 && !m_rows.isEmpty()) {
        const double y = event->position().y() + m_top;
        const qsizetype index = rowAt(y);
        const ChatPicture& row = picture(index);
        const int box = row.boxAt(QPointF(event->position().x() - sidePadding, y - rowTop(index)));
        if (box >= 0) {
            std::vector<double>& shifted = offsets(index);
            shifted.resize(row.boxes.size(), 0);
            shifted[std::size_t(box)] = std::clamp(shifted[std::size_t(box)] - dx, 0.0, row.boxes[std::size_t(box)].range());
            update();
        }
    }
    if (dy != 0)
        setOffset(m_top - dy);
    event->accept();
}

void ChatTranscript::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return KitWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const QPointF position = event->position();
    if (const QRectF thumb = thumbRect(); !thumb.isEmpty() && position.x() >= thumb.left() - 4) {
        m_thumbGrab = position.y() - thumb.top();
        return;
    }
    m_anchor.reset();
    m_focus.reset();
    if (!m_rows.isEmpty()) {
        const double y = position.y() + m_top;
        const qsizetype index = rowAt(y);
        const ChatPicture& row = picture(index);
        const QPointF local(position.x() - sidePadding, y - rowTop(index));
        if (const auto link = row.linkAt(local, offsets(index))) {
            m_pressedLink = link;
            return;
        }
        if (row.toggle && row.toggle->contains(local)) {
            m_pressedToggle = m_rows[index].id;
            return;
        }
    }
    m_anchor = pointAt(position, false);
    m_focus = m_anchor;
    m_selecting = m_anchor.has_value();
    update();
}

void ChatTranscript::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF position = event->position();
    if (m_thumbGrab) {
        const ScrollGeometry geometry{double(height()), contentHeight(), m_top};
        const double travel = std::max(1.0, geometry.travel());
        setOffset((position.y() - *m_thumbGrab - 4) / travel * geometry.range());
        return;
    }
    if (m_selecting) {
        if (const auto point = pointAt(position, true))
            m_focus = point;
        update();
        return;
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (!m_rows.isEmpty()) {
        const double y = position.y() + m_top;
        const qsizetype index = rowAt(y);
        const ChatPicture& row = picture(index);
        const QPointF local(position.x() - sidePadding, y - rowTop(index));
        if (row.linkAt(local, offsets(index)) ||
            (row.toggle && row.toggle->contains(local) && ChatRowLayout::opens(m_rows[index])))
            shape = Qt::PointingHandCursor;
        else if (row.placeAt(local, offsets(index)))
            shape = Qt::IBeamCursor;
    }
    setCursor(shape);
}

void ChatTranscript::mouseReleaseEvent(QMouseEvent* event)
{
    m_thumbGrab.reset();
    m_selecting = false;
    const auto link = std::exchange(m_pressedLink, std::nullopt);
    const auto pressed = std::exchange(m_pressedToggle, std::nullopt);
    if (m_rows.isEmpty())
        return;
    const QPointF position = event->position();
    const double y = position.y() + m_top;
    const qsizetype index = rowAt(y);
    const ChatPicture& row = picture(index);
    const QPointF local(position.x() - sidePadding, y - rowTop(index));
    if (link && row.linkAt(local, offsets(index)) == link)
        follow(*link);
    else if (pressed && m_rows[index].id == *pressed && row.toggle && row.toggle->contains(local))
        toggle(*pressed);
    update();
}

void ChatTranscript::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A word, as text views pick one.
    const auto point = pointAt(event->position(), false);
    if (!point)
        return;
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

QList<ChatTranscript::Target> ChatTranscript::targets(qsizetype row)
{
    QList<Target> found;
    const ChatPicture& shown = picture(row);
    if (shown.toggle && ChatRowLayout::opens(m_rows[row]))
        found << Target{row, -1, -1};
    for (std::size_t text = 0; text < shown.texts.size(); ++text)
        for (int link = 0; link < shown.texts[text].links.size(); ++link)
            found << Target{row, int(text), link};
    return found;
}

void ChatTranscript::moveTarget(bool forward)
{
    if (m_rows.isEmpty()) {
        focusNextPrevChild(forward);
        return;
    }
    // From the current target, else from the rows on screen; only rows on
    // screen are walked, so a long conversation is never laid out whole.
    const qsizetype firstShown = rowAt(m_top);
    const qsizetype lastShown = rowAt(m_top + height());
    if (m_target && (m_target->row < firstShown || m_target->row > lastShown))
        m_target.reset();
    qsizetype row = m_target ? m_target->row : (forward ? firstShown : lastShown);
    QList<Target> here = targets(row);
    qsizetype at = m_target ? here.indexOf(*m_target) : (forward ? -1 : here.size());
    for (;;) {
        at += forward ? 1 : -1;
        if (at >= 0 && at < here.size()) {
            m_target = here[at];
            break;
        }
        row += forward ? 1 : -1;
        if (row < firstShown || row > lastShown || row >= m_rows.size()) {
            m_target.reset();
            focusNextPrevChild(forward);
            return;
        }
        here = targets(row);
        at = forward ? -1 : here.size();
    }
    if (const auto rect = targetRect(*m_target)) {
        if (rect->top() < 0)
            setOffset(m_top + rect->top() - rowSpacing);
        else if (rect->bottom() > height())
            setOffset(m_top + rect->bottom() - height() + rowSpacing);
    }
    update();
}

std::optional<QRectF> ChatTranscript::targetRect(const Target& target)
{
    if (target.row >= m_rows.size())
        return std::nullopt;
    const ChatPicture& row = picture(target.row);
    const QPointF origin(sidePadding, rowTop(target.row) - m_top);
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
        toggle(m_rows[target.row].id);
        return;
    }
    const ChatPicture& row = picture(target.row);
    follow(row.texts[std::size_t(target.text)].links[target.link].address);
}

void ChatTranscript::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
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
        return moveTarget(true);
    if ((event->key() == Qt::Key_Backtab) || (event->key() == Qt::Key_Tab && modifiers == Qt::ShiftModifier))
        return moveTarget(false);
    if (m_target && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (!event->isAutoRepeat())
            activate(*m_target);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        return setOffset(m_top - lineStep);
    case Qt::Key_Down:
        return setOffset(m_top + lineStep);
    case Qt::Key_PageUp:
        return setOffset(m_top - height() * 0.9);
    case Qt::Key_PageDown:
        return setOffset(m_top + height() * 0.9);
    case Qt::Key_Home:
        return setOffset(0);
    case Qt::Key_End:
        m_atEnd = true;
        update();
        return;
    default:
        break;
    }
    KitWidget::keyPressEvent(event);
}

void ChatTranscript::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (m_keyboardFocus && !m_target) {
        m_target.reset();
        moveTarget(event->reason() == Qt::TabFocusReason);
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
