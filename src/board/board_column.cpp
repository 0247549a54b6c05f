/*
 * Fills one stage's column with project cards and passes their drags and drops on to BoardDrop.
 * refresh() takes the whole state at once, deletes the old cards and makes new ones; scrolling and
 * giveKeyboardTo() then add more through buildCards(). The cards made match the start of m_shown
 * in the same order, so an index means the same project in both lists. Projects are held as plain
 * pointers, so they must live until the next refresh() replaces them.
 */
#include "board/board_column.h"

#include "app/app_state.h"
#include "board/board_drop.h"
#include "board/project_card.h"
#include "model/project.h"
#include "model/project_figures_cache.h"
#include "ui/card_chain.h"

#include <QDropEvent>
#include <QMimeData>

#include <algorithm>

namespace {

const CardColumn::Style columnStyle{.head = GSFont::columnHead,
                                    .count = GSFont::columnCount,
                                    .headInsets = QMargins(20, 16, 20, 16),
                                    .cardInsets = QMargins(16, 0, 16, 16),
                                    .cardSpacing = 10,
                                    .empty = GSFont::bodyCompact,
                                    // Within a quarter of the column's height of the end: a column
                                    // whose cards more than fill it makes no more until it is scrolled.
                                    .reach = 0.25};

} // namespace

BoardColumn::BoardColumn(AppState& state, ModelContext& context, ProjectFiguresCache& figures, Stage stage,
                         QWidget* parent)
    : CardColumn(rawText(stage).toUpper(), emptyText(stage), columnStyle, parent), m_state(state), m_context(context),
      m_figures(figures), m_stage(stage)
{
    setObjectName(QStringLiteral("column-") + rawText(stage));
    // The highlight depends on both the stage under the pointer and the project dragged, so a
    // change of either repaints.
    const auto repaint = [this] { repaintGround(); };
    connect(&m_state.drag(), &BenchDrag::overStageChanged, this, repaint);
    connect(&m_state.drag(), &BenchDrag::draggingProjectIDChanged, this, repaint);
}

QString BoardColumn::emptyText(Stage stage)
{
    // There is no default case, so a compiler can warn when a new stage has no text here.
    switch (stage) {
    case Stage::idea:
        return QStringLiteral("Nothing new yet.");
    case Stage::planning:
        return QStringLiteral("Nothing being scoped.");
    case Stage::building:
        return QStringLiteral("Nothing in the shop.");
    case Stage::ongoing:
        return QStringLiteral("Nothing being kept up.");
    case Stage::done:
        return QString();
    }
    return QString();
}

void BoardColumn::refresh(const QList<Project*>& live, const Filter& shows,
                          const QHash<QString, ProjectRollup>& rollups, const QDateTime& now)
{
    m_live = live;
    m_rollups = rollups;
    m_now = now;
    // As many cards as were made before, so the place scrolled to stays.
    const qsizetype made = std::max(m_cards.size(), cardBatch);
    // Read before the cards are deleted, since the keyboard may be on one of them. The project's
    // id outlives its card and lets giveBack() look for the new one.
    const std::optional<QUuid> keyed = CardChain::keyed(m_cards, &ProjectCard::projectID);
    for (ProjectCard* card : std::as_const(m_cards))
        delete card;
    m_cards.clear();
    m_shown.clear();
    // Only m_shown is filtered. Drops work from m_live, so projects hidden by the filter still
    // count in the order.
    for (Project* project : BoardDrop::stageProjects(live, m_stage))
        if (shows(*project))
            m_shown.append(project);
    buildCards(made);
    CardChain::giveBack(m_cards, &ProjectCard::projectID, keyed);
    // Counts every project shown, including those whose card is not made yet.
    setCount(m_shown.size());
}

bool BoardColumn::giveKeyboardTo(const QUuid& project)
{
    const qsizetype index = std::ranges::find(m_shown, project, &Project::id) - m_shown.begin();
    if (index == m_shown.size())
        return false;
    // Makes the cards up to and including the one wanted: with 8 made and the project at index 11,
    // that is 4 more.
    buildCards(index + 1 - m_cards.size());
    ProjectCard* card = m_cards.value(index);
    // A card that takes no focus is answered like a project the column doesn't show.
    if (!card || card->focusPolicy() == Qt::NoFocus)
        return false;
    giveKeyboard(*card);
    return true;
}

void BoardColumn::buildMoreCards()
{
    buildCards(cardBatch);
}

void BoardColumn::buildCards(qsizetype count)
{
    // Cards are made a batch at a time as the column scrolls towards its end,
    // so the board opens with what fills the screen, and only their projects'
    // figures and leading tasks are read.
    const QList<Project*> batch = m_shown.mid(m_cards.size(), count);
    // mid() stops at the end of the list, so once every card is made the batch is empty and no
    // figures are read.
    if (batch.isEmpty())
        return;
    // Both are asked for once for the whole batch, and each card below takes its own share.
    const QHash<const Project*, ProjectFigures> figures = m_figures.of(batch, m_now);
    const QHash<const Project*, ProjectTaskLeads> leads = m_figures.leads(batch);
    for (Project* project : batch) {
        auto* card = new ProjectCard(m_state, *project, ground());
        CardChain::follow(m_cards.isEmpty() ? nullptr : m_cards.last(), card);
        // The card lies over the column, so it reports the column's stage itself. A drop here puts
        // the project before this card, while a drop on the column goes to its end. The live list
        // is the one held at the time of the drop.
        card->setDropTarget({.entered = [this] { m_state.drag().setOverStage(m_stage); },
                             .dropped =
                                 [this, card](const QMimeData& mime) {
                                     return BoardDrop::ontoCard(m_state, m_context, m_live, card->project(), mime,
                                                                QDateTime::currentDateTimeUtc());
                                 }});
        connect(card, &ProjectCard::dragStarted, this, &BoardColumn::startDrag);
        connect(card, &ProjectCard::menuRequested, this, [this](ProjectCard* shown, QPoint global) {
            ProjectLinksMenu::popup(m_state, m_context, shown->project(), m_openWindow, this, global);
        });
        // The size of m_cards is the index this card is about to take, so placing comes before the
        // append.
        placeCard(int(m_cards.size()), card);
        card->refresh(m_rollups, figures.value(project), leads.value(project), m_now);
        m_cards.append(card);
    }
}

void BoardColumn::markOver()
{
    m_state.drag().setOverStage(m_stage);
}

// Clears the mark only while it is still this column's. If another column has been entered first,
// its mark must stay.
void BoardColumn::clearOver()
{
    if (m_state.drag().overStage() == m_stage)
        m_state.drag().setOverStage(std::nullopt);
}

// Both parts are needed: a stage under the pointer lights nothing unless a project is being
// dragged.
bool BoardColumn::isHighlighted() const
{
    return m_state.drag().draggingProjectID() && m_state.drag().overStage() == m_stage;
}

void BoardColumn::dropEvent(QDropEvent* event)
{
    const bool handled =
        BoardDrop::ontoColumn(m_state, m_context, m_live, m_stage, *event->mimeData(), QDateTime::currentDateTimeUtc());
    event->setAccepted(handled);
}

void BoardColumn::startDrag(ProjectCard* card)
{
    // The callback marks the project as dragged, which isHighlighted() needs, and hands
    // endProjectDrag() to the drag's watch. The three drops in BoardDrop call that method as well.
    dragCard(*card, BoardDrop::payload(card->project()), [this, card] {
        m_state.drag().setDraggingProjectID(card->projectID());
        m_state.drag().watchDrag([](BenchDrag& drag) { drag.endProjectDrag(); });
    });
}

#include "moc_board_column.cpp"
