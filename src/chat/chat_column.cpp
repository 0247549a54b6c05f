/*
 * Keeps the geometry of a chat's rows: a height for each row, the scroll position and the pictures
 * of rows near the view. A row starts with an estimated height, which picture() replaces with the
 * measured one when it lays the row out. Changes to rows, frame or open output only update this
 * state; settle() has to follow them to carry out a pending scroll, lay out what is on screen and
 * correct the offset. m_rows and m_measures run in parallel, so a row added to one needs its entry
 * in the other.
 */
#include "chat/chat_column.h"

#include "chat/chat_row_layout.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// Estimates count lines of the reply face; only their sum matters.
constexpr double estimateLine = 20;
constexpr double estimateCharacter = 6.6;
constexpr double endMarker = 1;
// Pictures of rows further than this from the view are let go.
constexpr qsizetype keptPictures = 120;

} // namespace

void ChatColumn::setFrame(const Frame& frame)
{
    if (frame == m_frame)
        return;
    // A new viewport height alone keeps the pictures. A measure records its width but not its
    // look, so a change of look is caught only by forgetting the pictures here.
    const bool relayout = frame.width != m_frame.width || frame.look != m_frame.look;
    m_frame = frame;
    if (relayout)
        forgetPictures();
}

void ChatColumn::setRows(QList<ChatRow> rows)
{
    QSet<QString> kept;
    for (const ChatRow& row : rows)
        kept.insert(row.id);
    m_open.intersect(kept);
    // Rows kept as they were keep their measures: a session that lets its
    // oldest events go shows the same rows but the first few.
    QHash<QString, qsizetype> before;
    for (qsizetype index = 0; index < m_rows.size(); ++index)
        before.insert(m_rows[index].id, index);
    std::vector<Measure> measures(std::size_t(rows.size()));
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const auto found = before.constFind(rows[index].id);
        // From rows a, b, c to b, c, d, the measures of b and c move over and d gets an estimate;
        // so does a row whose id stayed but whose content differs.
        if (found != before.cend() && m_rows[*found] == rows[index])
            measures[std::size_t(index)] = std::move(m_measures[std::size_t(*found)]);
        else
            measures[std::size_t(index)].height = estimate(rows[index]);
    }
    m_rows = std::move(rows);
    m_measures = std::move(measures);
}

void ChatColumn::apply(const QList<ChatRow>& rows, const ChatRows::Change& change)
{
    if (change.changed && *change.changed < m_rows.size()) {
        m_rows[*change.changed] = rows[*change.changed];
        // Only the old height survives, so the rows below keep their place until this one is laid
        // out again.
        m_measures[std::size_t(*change.changed)] = {.height = m_measures[std::size_t(*change.changed)].height};
    }
    if (change.appendedFrom) {
        // Starts after the rows already held, not at the index in the change, so no row is added
        // twice.
        for (qsizetype index = m_rows.size(); index < rows.size(); ++index) {
            m_rows.append(rows[index]);
            m_measures.push_back({.height = estimate(rows[index])});
        }
    }
}

double ChatColumn::estimate(const ChatRow& row) const
{
    const double scale = m_frame.look.textScale;
    if (row.kind == ChatRow::Kind::tool)
        return estimateLine * scale;
    // At width 660 and scale 1 about 100 characters fit, so a line of 250 counts as 3 and gives 60
    // points; an empty line still counts as 1.
    const double perLine = std::max(1.0, m_frame.width / (estimateCharacter * scale));
    double lines = 0;
    const QString shown = ChatRowLayout::shownText(row.text);
    for (const QStringView line : QStringView(shown).split(u'\n'))
        lines += std::max(1.0, std::ceil(double(line.size()) / perLine));
    return lines * estimateLine * scale;
}

// Lays the row out on demand and corrects its height. The reference lasts only while the row keeps
// its picture, so don't hold it across settle() or a change of rows.
const ChatPicture& ChatColumn::picture(qsizetype index) const
{
    Measure& measure = m_measures[std::size_t(index)];
    if (!isLaidOut(index)) {
        const ChatRow& row = m_rows[index];
        const auto output = m_open.contains(row.id) ? ChatRowLayout::Output::open : ChatRowLayout::Output::closed;
        measure.picture =
            std::make_shared<const ChatPicture>(ChatRowLayout::layout(row, output, m_frame.look, m_frame.width));
        measure.width = m_frame.width;
        measure.height = measure.picture->height;
    }
    return *measure.picture;
}

bool ChatColumn::isLaidOut(qsizetype index) const
{
    const Measure& measure = m_measures[std::size_t(index)];
    return measure.picture && measure.width == m_frame.width;
}

// Heights stay behind as the best guess, so the scroll position keeps its meaning until the rows
// are laid out again.
void ChatColumn::forgetPictures()
{
    for (Measure& measure : m_measures) {
        measure.picture.reset();
        measure.width.reset();
    }
}

qsizetype ChatColumn::laidOutCount() const
{
    return std::ranges::count_if(m_measures, [](const Measure& measure) { return bool(measure.picture); });
}

double ChatColumn::rowTop(qsizetype index) const
{
    double y = endPadding;
    for (qsizetype row = 0; row < index; ++row)
        y += m_measures[std::size_t(row)].height + rowSpacing;
    return y;
}

double ChatColumn::rowsBottom() const
{
    if (m_rows.isEmpty())
        return endPadding;
    return rowTop(m_rows.size() - 1) + m_measures.back().height;
}

double ChatColumn::contentHeight() const
{
    // The progress line, then the end marker, each after the column's spacing.
    const double trail = (m_working ? rowSpacing + workingHeight : 0) + (m_rows.isEmpty() ? 0 : rowSpacing) +
                         endMarker + endPadding;
    return rowsBottom() + trail;
}

// The gap below a row belongs to that row. A y above the first row gives 0, one below the last
// gives the last, and without rows the result is -1.
qsizetype ChatColumn::rowAt(double y) const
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

void ChatColumn::clampTop()
{
    m_top = std::clamp(m_top, 0.0, std::max(0.0, contentHeight() - m_frame.viewport));
}

void ChatColumn::setOffset(double offset)
{
    m_pendingScroll.reset();
    m_top = offset;
    clampTop();
    // With 1000 points of content in a viewport of 400 the end is at 600, and 599 already counts
    // as being there.
    m_atEnd = m_top >= contentHeight() - m_frame.viewport - 1;
}

bool ChatColumn::isAtEnd() const
{
    return m_atEnd || m_top >= contentHeight() - m_frame.viewport - 1;
}

// Only notes the wish, since the target's position may still rest on estimates; settle() moves the
// view.
void ChatColumn::scrollTo(const std::optional<QString>& id, Anchor anchor)
{
    if (id && anchor == Anchor::top)
        m_pendingScroll = std::pair{*id, anchor};
    else
        m_atEnd = true;
}

void ChatColumn::settle()
{
    if (m_rows.isEmpty()) {
        m_top = 0;
        return;
    }
    const double viewport = m_frame.viewport;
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
    for (qsizetype index = rowAt(m_top); !m_atEnd && index < m_rows.size() && rowTop(index) < m_top + viewport;
         ++index)
        if (isLaidOut(index)) {
            // A row at 500 with the view's top at 450 is held at 50; when rows above it grow by
            // 30, the top becomes 480. A row that starts above the view has a negative distance.
            held = std::pair{index, rowTop(index) - m_top};
            break;
        }
    // Lays out what is on screen until nothing changes: a measure that
    // differs from its estimate moves what follows it.
    for (int pass = 0; pass < 8; ++pass) {
        // Worked out again in each pass, because newly measured heights move the end.
        if (m_atEnd)
            m_top = std::max(0.0, contentHeight() - viewport);
        const qsizetype first = rowAt(m_top);
        bool changed = false;
        double top = rowTop(first);
        for (qsizetype index = first; index < m_rows.size() && top < m_top + viewport; ++index) {
            const double before = m_measures[std::size_t(index)].height;
            const bool fresh = !isLaidOut(index);
            picture(index);
            const double after = m_measures[std::size_t(index)].height;
            // A dropped picture laid out again at the same height asks for no further pass.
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
    // Comes after the clamp, so that distance is judged from where the view finally stands.
    dropFarPictures(rowAt(m_top), rowAt(m_top + viewport));
}

// With rows 200 to 210 in view, rows 80 to 330 keep their pictures. The others keep their heights,
// so nothing moves.
void ChatColumn::dropFarPictures(qsizetype first, qsizetype last)
{
    for (qsizetype index = 0; index < m_rows.size(); ++index)
        if (index < first - keptPictures || index > last + keptPictures)
            m_measures[std::size_t(index)].picture.reset();
}

bool ChatColumn::toggle(const QString& id)
{
    const auto found = std::ranges::find(m_rows, id, &ChatRow::id);
    if (found == m_rows.end() || !ChatRowLayout::opens(*found))
        return false;
    if (!m_open.remove(id))
        m_open.insert(id);
    const qsizetype index = found - m_rows.begin();
    // The picture shows the other state, so it goes; the old height serves until settle() lays the
    // row out again.
    m_measures[std::size_t(index)] = {.height = m_measures[std::size_t(index)].height};
    return true;
}
