#pragma once

#include "platform/calendar.h"
#include "tasks/week_card.h"
#include "ui/kit_widget.h"

#include <QDateTime>
#include <QList>
#include <QMargins>

#include <functional>
#include <optional>

class AppState;
class BoardText;
class ModelContext;
class ProjectTask;
class QVBoxLayout;
class QuietScroll;

// The scrolling stack of week cards under a column's head, with an optional
// text for when it is empty. Cards are made as far as the list's height shows
// them, and a screenful more as it scrolls towards its end, so a pool of
// thousands opens with what fills the screen. The backdrop is painted in the
// colour the column asks for.
class WeekCardList : public KitWidget {
    Q_OBJECT
public:
    WeekCardList(AppState& state, ModelContext& context, QMargins insets, std::function<QColor()> background,
                 QWidget* parent = nullptr);

    // What a card of the list does with drops; none makes cards that take none.
    void setDropTarget(std::function<WeekCard::DropTarget(ProjectTask&)> target) { m_target = std::move(target); }
    // The control above the cards that Tab leaves for the first card.
    void setTabAnchor(QWidget* anchor) { m_anchor = anchor; }

    // The list's tasks from `from` up to `to`, made as they are asked for; it
    // may give fewer when some have gone away.
    using TaskRange = std::function<QList<ProjectTask*>(qsizetype from, qsizetype to)>;

    // Shows `count` tasks as cards with that week start and day (none in the pool).
    void show(qsizetype count, TaskRange tasks, const QDateTime& weekStart, const std::optional<QDateTime>& day,
              const Calendar& calendar, const QDateTime& now, const QString& emptyText = {});

    QList<WeekCard*> cards() const { return m_cards; }
    // Paints the backdrop again, as when the column's highlight changed.
    void repaintBackdrop();
    // The empty text while it shows; empty otherwise.
    QString emptyText() const;

Q_SIGNALS:
    // A card of the list asks for its menu at `global`.
    void menuRequested(WeekCard* card, QPoint global);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes cards until those made reach `height`, or the tasks run out.
    void fill(int height);
    void buildCards(qsizetype count);
    void fitCards();

    AppState& m_state;
    ModelContext& m_context;
    std::function<WeekCard::DropTarget(ProjectTask&)> m_target;
    QWidget* m_anchor = nullptr;
    QuietScroll* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_cardsLayout = nullptr;
    BoardText* m_empty = nullptr;
    qsizetype m_count = 0;
    TaskRange m_tasks;
    // How far the cards made so far have read the tasks.
    qsizetype m_read = 0;
    QList<WeekCard*> m_cards;
    // The height the cards made so far take, with the gaps between them.
    int m_madeHeight = 0;
    QDateTime m_weekStart;
    std::optional<QDateTime> m_day;
    Calendar m_calendar = Calendar::current();
    QDateTime m_now;
};
