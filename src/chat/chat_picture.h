#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

// One chat row laid out at one width: the shapes and texts it paints, in row
// coordinates, and the sideways-scrolling boxes (code, tables, tool output)
// some of them sit in. Made on the interface thread by ChatRowLayout; painted
// and hit-tested by the transcript, which keeps each box's scroll offset.
struct ChatPicture {
    struct Shape {
        QRectF rect;
        QColor colour;
        double radius = 0;
        // The box it scrolls with; -1 for none.
        int box = -1;
    };

    struct Link {
        qsizetype start = 0;
        qsizetype length = 0;
        QString address;
    };

    struct Text {
        std::shared_ptr<QTextLayout> layout;
        // Where the layout's own origin sits in the row.
        QPointF origin;
        QColor colour;
        bool selectable = false;
        int box = -1;
        QList<Link> links;
        // Its extent in the row, before any box scrolls it.
        QRectF bounds;
    };

    struct Box {
        // The visible part, in row coordinates.
        QRectF viewport;
        // How wide what scrolls in it is.
        double contentWidth = 0;

        double range() const { return std::max(0.0, contentWidth - viewport.width()); }
    };

    // A selection of one text: its start and end characters.
    struct Selected {
        qsizetype start = 0;
        qsizetype end = 0;
    };

    double height = 0;
    std::vector<Shape> shapes;
    std::vector<Text> texts;
    std::vector<Box> boxes;
    // Where a press opens or closes a tool row's output.
    std::optional<QRectF> toggle;

    // Paints at `origin`, each box scrolled by its offset in `offsets` (a
    // missing one counts 0); `selected` holds a text's selection by index.
    void paint(QPainter& painter, QPointF origin, const std::vector<double>& offsets,
               const std::vector<std::optional<Selected>>& selected, const QColor& selection) const;

    // Where a text of the row is shown now: its origin with its box's scroll.
    QPointF shownOrigin(const Text& text, const std::vector<double>& offsets) const;
    // The box under `point` (row coordinates); -1 for none.
    int boxAt(QPointF point) const;

    // The text under `point` and the character nearest to it; none when the
    // point is over no selectable text.
    struct Place {
        int text = -1;
        qsizetype position = 0;

        friend auto operator<=>(const Place&, const Place&) = default;
    };
    std::optional<Place> placeAt(QPointF point, const std::vector<double>& offsets) const;
    // The selectable text nearest above or at `point`, for a drag that left
    // every text: its nearest character.
    Place nearestPlace(QPointF point, const std::vector<double>& offsets) const;
    // The link under `point`, when there is one.
    std::optional<QString> linkAt(QPointF point, const std::vector<double>& offsets) const;
};
