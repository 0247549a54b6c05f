/*
 * Paints a laid-out chat row and finds what lies under a point of it, both from the same shapes,
 * texts and boxes. Coordinates are the row's, and scrolling a box means shifting its content left
 * by the offset the caller passes in. Painting and hit-testing of texts share shownOrigin for
 * this, so a text is found where it is drawn. The picture itself stays unchanged by these calls.
 */
#include "chat/chat_picture.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLine>

#include <cmath>
#include <limits>

namespace {

// Content in no box (-1) and a box past the end of `offsets` both give 0, so a short or empty list
// will do.
double boxOffset(int box, const std::vector<double>& offsets)
{
    return box >= 0 && std::size_t(box) < offsets.size() ? offsets[std::size_t(box)] : 0;
}

// The character of `layout` nearest to `point` in the layout's coordinates.
qsizetype pictureCursorAt(const QTextLayout& layout, QPointF point)
{
    const int count = layout.lineCount();
    if (count == 0)
        return 0;
    for (int index = 0; index < count; ++index) {
        const QTextLine line = layout.lineAt(index);
        if (point.y() < line.y() + line.height() || index == count - 1)
            return line.xToCursor(point.x());
    }
    return 0;
}

} // namespace

QPointF ChatPicture::shownOrigin(const Text& text, const std::vector<double>& offsets) const
{
    return text.origin - QPointF(boxOffset(text.box, offsets), 0);
}

void ChatPicture::paint(QPainter& painter, QPointF origin, const std::vector<double>& offsets,
                        const std::vector<std::optional<Selected>>& selected, const QColor& selection) const
{
    painter.save();
    painter.translate(origin);
    painter.setPen(Qt::NoPen);
    // Shapes go first so that the texts lie on top of them. The save and restore around each one
    // keep its clip from cutting the next.
    for (const Shape& shape : shapes) {
        painter.save();
        // The clip is the viewport unshifted: the box stays put while its content moves.
        if (shape.box >= 0)
            painter.setClipRect(boxes[std::size_t(shape.box)].viewport);
        painter.setBrush(shape.colour);
        const QRectF rect = shape.rect.translated(-boxOffset(shape.box, offsets), 0);
        if (shape.radius > 0)
            painter.drawRoundedRect(rect, shape.radius, shape.radius);
        else
            painter.drawRect(rect);
        painter.restore();
    }
    for (std::size_t index = 0; index < texts.size(); ++index) {
        const Text& text = texts[index];
        painter.save();
        if (text.box >= 0)
            painter.setClipRect(boxes[std::size_t(text.box)].viewport);
        painter.setPen(text.colour);
        QList<QTextLayout::FormatRange> ranges;
        // `selected` may be shorter than `texts`, and an empty or reversed range marks nothing.
        // The end is exclusive: 3 to 8 marks five characters.
        if (index < selected.size() && selected[index] && selected[index]->end > selected[index]->start) {
            QTextLayout::FormatRange range;
            range.start = int(selected[index]->start);
            range.length = int(selected[index]->end - selected[index]->start);
            range.format.setBackground(selection);
            ranges << range;
        }
        text.layout->draw(&painter, shownOrigin(text, offsets), ranges);
        painter.restore();
    }
    painter.restore();
}

int ChatPicture::boxAt(QPointF point) const
{
    for (std::size_t index = 0; index < boxes.size(); ++index)
        if (boxes[index].viewport.contains(point))
            return int(index);
    return -1;
}

std::optional<ChatPicture::Place> ChatPicture::placeAt(QPointF point, const std::vector<double>& offsets) const
{
    for (std::size_t index = 0; index < texts.size(); ++index) {
        const Text& text = texts[index];
        if (!text.selectable)
            continue;
        // The shifted bounds of a scrolled text can reach beyond its box, so the viewport has to
        // contain the point too.
        if (text.box >= 0 && !boxes[std::size_t(text.box)].viewport.contains(point))
            continue;
        const QPointF shown = shownOrigin(text, offsets);
        const QRectF bounds = text.bounds.translated(shown - text.origin);
        if (bounds.contains(point))
            return Place{int(index), pictureCursorAt(*text.layout, point - shown)};
    }
    return std::nullopt;
}

// Without selectable text the result keeps its text index of -1, which callers have to expect.
ChatPicture::Place ChatPicture::nearestPlace(QPointF point, const std::vector<double>& offsets) const
{
    Place nearest;
    double best = std::numeric_limits<double>::max();
    for (std::size_t index = 0; index < texts.size(); ++index) {
        const Text& text = texts[index];
        if (!text.selectable)
            continue;
        const QPointF shown = shownOrigin(text, offsets);
        const QRectF bounds = text.bounds.translated(shown - text.origin);
        const double dy = point.y() < bounds.top() ? bounds.top() - point.y()
                          : point.y() > bounds.bottom() ? point.y() - bounds.bottom()
                                                        : 0;
        // Only vertical distance counts, above and below alike. For texts at 0 to 20 and 40 to 60,
        // y = 28 is 8 from the first and 12 from the second; at y = 30 the strict comparison keeps
        // the earlier one.
        if (dy < best) {
            best = dy;
            const QPointF inside(std::clamp(point.x(), bounds.left(), bounds.right()),
                                 std::clamp(point.y(), bounds.top(), bounds.bottom() - 1));
            nearest = Place{int(index), pictureCursorAt(*text.layout, inside - shown)};
        }
    }
    return nearest;
}

std::optional<QString> ChatPicture::linkAt(QPointF point, const std::vector<double>& offsets) const
{
    for (const Text& text : texts) {
        if (text.links.isEmpty())
            continue;
        const QPointF shown = shownOrigin(text, offsets);
        if (!text.bounds.translated(shown - text.origin).contains(point))
            continue;
        const QPointF local = point - shown;
        for (int index = 0; index < text.layout->lineCount(); ++index) {
            const QTextLine line = text.layout->lineAt(index);
            if (local.y() < line.y() || local.y() >= line.y() + line.height())
                continue;
            // The bounds can be wider than a short line, so a point beside the line's own text is
            // no link.
            if (local.x() < line.x() || local.x() > line.x() + line.naturalTextWidth())
                return std::nullopt;
            // This mode gives the character under the point. The default picks the nearest gap
            // between characters, which on the right half of a link's last character is already
            // past the link.
            const qsizetype cursor = line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
            for (const Link& link : text.links)
                if (cursor >= link.start && cursor < link.start + link.length)
                    return link.address;
            return std::nullopt;
        }
    }
    return std::nullopt;
}
