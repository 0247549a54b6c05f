#pragma once

#include "ui/kit_widget.h"

// A column of a board that takes drops of this window's dragged cards. The
// column, and the backdrop it makes for its cards, take the hovered colour
// while it is highlighted. A drag carrying text that enters it names it as the
// column under the drag; one that leaves it clears that, unless the column the
// pointer moved on to has named itself already.
class DropColumn : public KitWidget {
    Q_OBJECT
public:
    using KitWidget::KitWidget;

    virtual bool isHighlighted() const = 0;

protected:
    // A widget for the cards to stand on, painted as the column.
    QWidget* makeBackdrop();
    // Names this column in the window state as the one under the drag.
    virtual void markOver() = 0;
    // Clears that, when the window state still names this column.
    virtual void clearOver() = 0;

    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
};
