#pragma once

#include "ui/scroll_geometry.h"
#include "ui/scroll_handle.h"
#include "ui/scroll_mark.h"

#include <QColor>
#include <QList>
#include <QScrollArea>
#include <QTimer>

#include <functional>
#include <optional>

class ScrollOverlay;
class ScrollProbe;

// The vertical scroll view of the bench's lists, panels and sheets. It hides
// the platform's scroll bars and draws a thin thumb over the trailing edge of
// the content that rests faint, brightens while the pointer is over it and for
// 0.8 seconds after each scroll, and needs no room of its own. With marks it
// shows a 14-pixel track of coloured runs instead, which takes clicks and drags.
class QuietScroll : public QScrollArea {
    Q_OBJECT
public:
    // How long the thumb stays bright after the last scroll.
    static constexpr int settleMilliseconds = 800;
    static constexpr double markTrackWidth = 14;

    explicit QuietScroll(QWidget* parent = nullptr);
    ~QuietScroll() override;

    // The content scrolled; it is stretched to the viewport's width.
    void setContent(QWidget* content);

    // The thumb's colour; none takes the palette's ink.
    void setTint(std::optional<QColor> tint);
    void setThumbWidth(double width);
    // Present, even empty, gives the mark track; none the plain thumb.
    void setMarks(std::optional<QList<ScrollMark>> marks);
    // Runs `more` after a scroll, or a change of the content's length, that
    // leaves the end of the content within `reach` viewport heights: a list
    // that makes its rows in batches makes the next one there. A list whose
    // first screen should paint before anything beyond it is made checks a
    // change of length, which comes from a layout, at the next turn.
    enum class AfterLayout { checkAtOnce, checkNextTurn };
    void onNearEnd(double reach, std::function<void()> more, AfterLayout afterLayout = AfterLayout::checkAtOnce);

    std::optional<QColor> tint() const { return m_tint; }
    double thumbWidth() const { return m_width; }
    const std::optional<QList<ScrollMark>>& marks() const { return m_marks; }
    ScrollGeometry scrollGeometry() const { return m_geometry; }
    bool isActive() const { return m_active; }
    bool isHovering() const { return m_hovering; }

    // Takes the probe's report; only a change of offset wakes the thumb.
    void apply(const ScrollGeometry& geometry);

    // A drag on the mark track, in the track's coordinates: each change of the
    // pointer, and the end of the drag.
    void drag(double startY, double currentY);
    void endDrag();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void wake();
    void placeOverlay();

    std::optional<QColor> m_tint;
    double m_width = 2.4;
    std::optional<QList<ScrollMark>> m_marks;
    ScrollGeometry m_geometry;
    bool m_active = false;
    bool m_hovering = false;
    QTimer m_settle;
    ScrollHandle m_handle;
    std::optional<ScrollGeometry::DragAnchor> m_dragFrom;
    ScrollProbe* m_probe;
    ScrollOverlay* m_overlay;
};
