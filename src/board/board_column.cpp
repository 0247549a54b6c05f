#include "board/board_column.h"

#include "app/app_state.h"
#include "board/board_drop.h"
#include "board/project_card.h"
#include "model/project.h"
#include "model/project_figures.h"
#include "screenkit/board_text.h"
#include "ui/card_chain.h"
#include "ui/quiet_scroll.h"

#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

BoardColumn::BoardColumn(AppState& state, ModelContext& context, Stage stage, QWidget* parent)
    : DropColumn(parent), m_state(state), m_context(context), m_stage(stage)
{
    setAcceptDrops(true);
    setObjectName(QStringLiteral("column-") + rawText(stage));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 20, 16);
    header->setSpacing(8);
    header->addWidget(new BoardText(rawText(stage).toUpper(), GSFont::columnHead, &Palette::ink, this));
    m_count = new BoardText(QStringLiteral("0"), GSFont::columnCount, &Palette::dim, this);
    header->addWidget(m_count);
    header->addStretch(1);
    layout->addLayout(header);

    auto* scroll = new QuietScroll(this);
    // The cards take the keyboard; the list around them is no stop of its own.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setThumbWidth(2.4);
    // Within a quarter of the column's height of the end: a column whose cards
    // more than fill it makes no more until it is scrolled.
    scroll->onNearEnd(0.25, [this] { buildMoreCards(); }, QuietScroll::AfterLayout::checkNextTurn);
    m_content = makeBackdrop();
    m_cardsLayout = new QVBoxLayout(m_content);
    m_cardsLayout->setContentsMargins(16, 0, 16, 16);
    m_cardsLayout->setSpacing(10);
    m_empty = new BoardText(emptyText(stage), GSFont::bodyCompact, &Palette::dim, m_content);
    m_cardsLayout->addWidget(m_empty);
    m_cardsLayout->addStretch(1);
    scroll->setContent(m_content);
    layout->addWidget(scroll, 1);

    const auto repaint = [this] {
        update();
        m_content->update();
    };
    connect(&m_state, &AppState::overStageChanged, this, repaint);
    connect(&m_state, &AppState::draggingProjectIDChanged, this, repaint);
}

QString BoardColumn::emptyText(Stage stage)
{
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
    const std::optional<QUuid> keyed = CardChain::keyed(m_cards, &ProjectCard::projectID);
    for (ProjectCard* card : std::as_const(m_cards))
        delete card;
    m_cards.clear();
    m_shown.clear();
    for (Project* project : BoardDrop::stageProjects(live, m_stage))
        if (shows(*project))
            m_shown.append(project);
    buildCards(made);
    CardChain::giveBack(m_cards, &ProjectCard::projectID, keyed);
    m_count->setText(QString::number(m_shown.size()));
    m_empty->setVisible(m_shown.isEmpty());
}

void BoardColumn::buildMoreCards()
{
    buildCards(cardBatch);
}

void BoardColumn::buildCards(qsizetype count)
{
    // Cards are made a batch at a time as the column scrolls towards its end,
    // so the board opens with what fills the screen, and only their projects'
    // figures are read.
    const QList<Project*> batch = m_shown.mid(m_cards.size(), count);
    if (batch.isEmpty())
        return;
    const QHash<const Project*, ProjectFigures> figures = ProjectFigures::of(m_context, batch, m_now);
    for (Project* project : batch) {
        auto* card = new ProjectCard(m_state, *project, m_content);
        CardChain::follow(m_cards.isEmpty() ? nullptr : m_cards.last(), card);
        card->setDropTarget({.entered = [this] { m_state.setOverStage(m_stage); },
                             .dropped =
                                 [this, card](const QMimeData& mime) {
                                     return BoardDrop::ontoCard(m_state, m_context, m_live, card->project(), mime,
                                                                QDateTime::currentDateTimeUtc());
                                 }});
        connect(card, &ProjectCard::dragStarted, this, &BoardColumn::startDrag);
        connect(card, &ProjectCard::menuRequested, this, [this](ProjectCard* shown, QPoint global) {
            ProjectLinksMenu::popup(m_state, m_context, shown->project(), m_openWindow, this, global);
        });
        m_cardsLayout->insertWidget(int(m_cards.size()), card);
        card->refresh(m_rollups, figures.value(project), m_now);
        m_cards.append(card);
    }
}

QString BoardColumn::countText() const
{
    return m_count->text();
}

QString BoardColumn::emptyText() const
{
    return m_shown.isEmpty() ? m_empty->text() : QString();
}

void BoardColumn::markOver()
{
    m_state.setOverStage(m_stage);
}

void BoardColumn::clearOver()
{
    if (m_state.overStage() == m_stage)
        m_state.setOverStage(std::nullopt);
}

bool BoardColumn::isHighlighted() const
{
    return m_state.draggingProjectID() && m_state.overStage() == m_stage;
}

void BoardColumn::dropEvent(QDropEvent* event)
{
    const bool handled =
        BoardDrop::ontoColumn(m_state, m_context, m_live, m_stage, *event->mimeData(), QDateTime::currentDateTimeUtc());
    event->setAccepted(handled);
}

void BoardColumn::startDrag(ProjectCard* card)
{
    // The preview is taken before the card fades as the dragged one.
    const QPixmap preview = card->grab();
    m_state.setDraggingProjectID(card->projectID());
    m_state.watchDrag([](AppState& state) { state.endProjectDrag(); });
    auto* drag = new QDrag(this);
    drag->setMimeData(BoardDrop::payload(card->project()));
    drag->setPixmap(preview);
    drag->exec(Qt::MoveAction);
}
