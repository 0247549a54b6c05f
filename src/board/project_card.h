#pragma once

#include "model/project_rollup.h"
#include "model/queue_line.h"
#include "screenkit/card_drop_target.h"
#include "screenkit/card_layout.h"
#include "screenkit/pressable_card.h"
#include "ui/keyboard_reach.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QPoint>
#include <QRectF>
#include <QUuid>

#include <optional>
#include <utility>

class AppState;
class Project;
struct ProjectFigures;
struct ProjectTaskLeads;
class UnseenDot;

// One project's card on the board: its name with the unseen and due marks and
// the task count, its category, and its next action under a rule; a colour
// strip in the category's hue that fades when nothing was touched for three
// weeks. A click opens the project, as Return or Space do once Tab reached it;
// a drag carries its id to a drop target. A card the search dims takes no Tab.
// What it shows is read from the project by refresh(), so painting reads no
// model object.
class ProjectCard : public PressableCard {
    Q_OBJECT
public:
    // Untouched for longer than this, an unfinished project's strip fades.
    static constexpr double staleSeconds = 1814400;

    using DropTarget = CardDropTarget;

    ProjectCard(AppState& state, Project& project, QWidget* parent = nullptr);
    void setDropTarget(DropTarget target) { m_dropTarget = std::move(target); }

    Project& project() const { return m_project; }
    QUuid projectID() const { return m_id; }
    void refresh(const QHash<QString, ProjectRollup>& rollups, const ProjectFigures& figures,
                 const ProjectTaskLeads& leads, const QDateTime& now);

    QString nameText() const { return m_name; }
    QString countText() const { return m_count; }
    QString categoryText() const { return m_category; }
    // The hours logged, from a minute up; empty below.
    QString hoursText() const { return m_hours; }
    QueueLine next() const { return m_next; }
    bool isStale() const { return m_stale; }
    // Whether the next action waits on a repository read that is out of
    // date, which fades its glyph.
    bool isReadStale() const { return m_readStale; }
    // What the card's opacity is now: dragged, dimmed by the search, or full.
    double opacity() const;
    // The focus ring while the keyboard is on the card, none otherwise.
    QWidget* focusRing() const { return m_reach.ring(); }

    // The marks that carry a tooltip of their own.
    enum class Mark { kindGlyph, due, hours };
    // Where a mark stands on the card; empty while it is not shown.
    QRectF markRect(Mark mark) const;
    // The tooltip at a point: the mark's under it, else the card's own.
    QString toolTipAt(QPoint at) const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // A drag of the card is starting; the board runs it.
    void dragStarted(ProjectCard* card);
    // A secondary click asks for the project's links menu at `global`.
    void menuRequested(ProjectCard* card, QPoint global);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragBegins() override;
    bool clicked() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Layout {
        QRectF name;
        QRectF unseen;
        QRectF due;
        QRectF count;
        QRectF category;
        QRectF hours;
        double rule = 0;
        QRectF glyph;
        QRectF next;
        double height = 0;
    };
    // The layout at `width`, measured again only when it or the look changed.
    const Layout& layoutFor(int width) const;
    Layout measure(int width) const;
    void placeUnseenDot();
    void open();

    AppState& m_state;
    Project& m_project;
    QUuid m_id;
    QString m_name;
    QString m_count;
    QString m_category;
    QString m_hours;
    std::optional<QColor> m_categoryColour; // none without a category
    QColor m_accent;
    QueueLine m_next;
    bool m_stale = false;
    bool m_readStale = false;
    QString m_staleTip;
    QString m_dueTip;
    bool m_unseen = false;
    bool m_matches = true;
    std::optional<QColor> m_dueColour;
    DropTarget m_dropTarget;
    CardLayout<Layout> m_layout;
    KeyboardReach m_reach{*this};
    UnseenDot* m_unseenDot;
};
