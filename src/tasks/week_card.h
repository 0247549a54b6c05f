#pragma once

#include "model/category_hue.h"
#include "model/due_display.h"
#include "model/next_kind.h"
#include "platform/calendar.h"
#include "screenkit/card_layout.h"
#include "screenkit/pressable_card.h"
#include "ui/keyboard_reach.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QTextLayout>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class ModelContext;
class ProjectTask;
class QMimeData;

// A task in the week plan: its project's name, the left-over mark, the due
// dot, the mark of the other days it is planned on, the done button, then the
// kind mark and the title, over a stripe in the category's hue. The done
// button moves the task between Done and To do and saves; a double click, or
// Return or Space once Tab reached the card, opens the task modal; a drag
// carries the week drag payload, from the card's day (none in the pool); a
// secondary click, the Menu key or Shift+F10 asks its list for the card's
// menu. What it shows is read from the task by refresh().
class WeekCard : public PressableCard {
    Q_OBJECT
public:
    // What the card's column does with a drag entering the card and a drop on
    // it, which says whether it was taken; unset for a card that takes no drops.
    struct DropTarget {
        std::function<void()> entered;
        std::function<bool(const QMimeData&, Qt::KeyboardModifiers)> dropped;
    };

    // `showingDay` is the day of the column the card stands in, which is also
    // the day a drag of the card leaves; none in the pool.
    WeekCard(AppState& state, ModelContext& context, ProjectTask& task, QDateTime weekStart,
             std::optional<QDateTime> showingDay, Calendar calendar, QWidget* parent = nullptr);
    void setDropTarget(DropTarget target) { m_dropTarget = std::move(target); }

    ProjectTask& task() const { return m_task; }
    QUuid taskID() const { return m_id; }
    void refresh(const QDateTime& now);

    QString projectText() const { return m_project; }
    QString titleText() const { return m_title; }
    bool isDone() const { return m_done; }
    bool isLeftOver() const { return m_leftOver; }
    std::optional<DueDisplay> due() const { return m_due; }
    // "+WED" or "+2"; empty without other days.
    QString otherDaysMark() const;
    // "Also planned for MON, FRI"; empty without other days.
    QString otherDaysHelp() const;
    QString kindMark() const { return m_kindMark.value_or(QString()); }
    QColor stripeColour() const;
    // The project's name in its category's hue in the current look.
    QColor projectColour() const;
    QString doneTip() const;
    double opacity() const;
    // Where the done button sits.
    QRectF doneButtonRect() const;
    // The day the card stands on; none in the pool.
    const std::optional<QDateTime>& showingDay() const { return m_showingDay; }
    // The focus ring while the keyboard is on the card, none otherwise.
    QWidget* focusRing() const { return m_reach.ring(); }

    // Moves the task between Done and To do and saves.
    void toggleDone();

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // The card's menu is asked for at `global`.
    void menuRequested(WeekCard* card, QPoint global);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool pressesAt(QPointF at) const override;
    void dragBegins() override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Layout {
        QRectF project;
        QRectF leftOver;
        QRectF dot;
        QRectF otherDays;
        QRectF button;
        QRectF kind;
        QRectF title;
        // The project's name as it fits its box.
        QString projectShown;
        // The title laid out in its box's width, kept for every paint: laying
        // it out again on each one is most of a card's paint.
        std::unique_ptr<QTextLayout> titleLines;
        double height = 0;
    };
    // The layout at `width`, measured again only when it or the look changed.
    const Layout& layoutFor(int width) const;
    Layout measure(int width) const;

    AppState& m_state;
    ModelContext& m_context;
    ProjectTask& m_task;
    QUuid m_id;
    QDateTime m_weekStart;
    std::optional<QDateTime> m_showingDay;
    Calendar m_calendar;

    QString m_project;
    std::optional<CategoryHue> m_hue;
    QString m_title;
    bool m_done = false;
    bool m_leftOver = false;
    std::optional<DueDisplay> m_due;
    QList<QDateTime> m_otherDays;
    NextKind m_kind = NextKind::doIt;
    std::optional<QString> m_kindMark;
    DropTarget m_dropTarget;
    CardLayout<Layout> m_layout;
    KeyboardReach m_reach{*this};
};
