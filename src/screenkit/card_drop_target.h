#pragma once

#include <functional>

class QDragEnterEvent;
class QDropEvent;
class QMimeData;

// What a card's column does with a drag of text that enters the card and a
// drop on it; the drop says whether it was taken. Unset, the card takes
// neither.
struct CardDropTarget {
    std::function<void()> entered;
    std::function<bool(const QMimeData&)> dropped;

    // The card's drag enter and drop events.
    void enter(QDragEnterEvent& event) const;
    void drop(QDropEvent& event) const;
};
