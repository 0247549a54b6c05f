#pragma once

#include "model/due_display.h"
#include "model/next_kind.h"
#include "model/priority.h"
#include "screenkit/card_drop_target.h"
#include "screenkit/card_layout.h"
#include "screenkit/pressable_card.h"
#include "ui/gs_font.h"
#include "ui/keyboard_reach.h"
#include "ui/look.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QUuid>

#include <optional>
#include <utility>

class AppState;
class EditPencil;
class ModelContext;
class Project;
class ProjectTask;
class QMenu;
class TimeKeeper;
class UnseenDot;

// One task on its project's task board: the title with its unseen, filed-by,
// repeat and kind marks, the note, and the priority and due badges, over a
// stripe in the category's hue. The pencil shown while hovered, or while the
// keyboard is on the card, opens the inline editor; a double click, or Return
// or Space once Tab reached the card, the task modal; the context menu (the
// Menu key or Shift+F10 too) the clock, the code section, the hand-over and
// the move to another project. What it shows is read
// from the task by refresh(), so painting reads no model object.
class TaskCard : public PressableCard {
    Q_OBJECT
public:
    using DropTarget = CardDropTarget;

    TaskCard(AppState& state, ModelContext& context, TimeKeeper& clock, ProjectTask& task, Project& project,
             QWidget* parent = nullptr);
    void setDropTarget(DropTarget target) { m_dropTarget = std::move(target); }

    ProjectTask& task() const { return m_task; }
    QUuid taskID() const { return m_id; }
    void refresh(const QDateTime& now);

    QString titleText() const { return m_title; }
    QString noteText() const { return m_note; }
    // The badge texts shown, left to right; empty without a badge row.
    QStringList badgeTexts() const;
    // Where those badges sit on the card, in the same order.
    QList<QRectF> badgeBoxes() const;
    // The marks before the title, in order: "unseen", "filed", "repeat", then the kind's glyph.
    QStringList markNames() const;
    QString filedByTip() const;
    QString repeatTip() const;
    QColor stripeColour() const;
    double opacity() const;
    // The focus ring while the keyboard is on the card, none otherwise.
    QWidget* focusRing() const { return m_reach.ring(); }
    // The inline editor's pencil while it shows, none otherwise.
    QWidget* pencil() const;

    // The context menu as it would open now.
    QMenu* makeMenu(QWidget* parent);
    // The projects "Move to" offers: live, unfinished, not this one, by name in
    // the file manager's order.
    static QList<Project*> moveTargets(ModelContext& context, const Project& own);
    static QString repeatText(int days);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // A drag of the card is starting; the column runs it.
    void dragStarted(TaskCard* card);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void placeUnseenDot();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragBegins() override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Layout {
        // The marks before the title, each with its text, style and colour.
        struct Mark {
            QRectF box;
            QString text;
            GSFont style;
            QColor colour;
        };
        QRectF unseen; // empty while the task is seen
        QList<Mark> marks;
        QRectF title;
        QRectF note;
        QList<std::pair<QRectF, QString>> badges;
        double height = 0;
    };
    // The layout at `width`, measured again only when it or the look changed.
    const Layout& layoutFor(int width) const;
    Layout measure(int width) const;
    // Shows the pencil while the pointer or the keyboard is on the card.
    void followPencil();

    AppState& m_state;
    ModelContext& m_context;
    TimeKeeper& m_clock;
    ProjectTask& m_task;
    Project& m_project;
    QUuid m_id;
    EditPencil* m_pencil = nullptr;
    UnseenDot* m_unseenDot = nullptr;

    QString m_title;
    QString m_note;
    bool m_done = false;
    bool m_unseen = false;
    std::optional<QString> m_source;
    std::optional<int> m_repeats;
    // What the marks and badges say; their colours come from the look the card
    // is painted in, so a card made before it joined its window still paints
    // in that window's look.
    std::optional<QString> m_kindMark;
    NextKind m_kind = NextKind::doIt;
    std::optional<QString> m_priorityBadge;
    Priority m_priority = Priority::medium;
    std::optional<QString> m_dueBadge;
    DueUrgency m_dueUrgency = DueUrgency::normal;
    // The category's hue; none draws the rule's colour.
    std::optional<QColor> m_stripeHue;
    DropTarget m_dropTarget;
    CardLayout<Layout> m_layout;
    KeyboardReach m_reach{*this};
};
