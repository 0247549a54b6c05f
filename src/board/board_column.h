#pragma once

#include "model/project_rollup.h"
#include "model/stage.h"
#include "screenkit/card_column.h"
#include "screenkit/project_links_menu.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QUuid>

#include <functional>

class AppState;
class ModelContext;
class Project;
class ProjectCard;
class ProjectFiguresCache;

// One stage's column of the board: its name and the count of cards shown, then
// the cards of the stage in board order under the category filter, or the
// stage's empty text. The column and each card take drops of project cards; it
// is highlighted while a card is dragged over it.
class BoardColumn : public CardColumn {
    Q_OBJECT
public:
    using Filter = std::function<bool(const Project&)>;
    // Cards made at a time: about a screen's worth, and more as the column scrolls.
    static constexpr qsizetype cardBatch = 8;

    BoardColumn(AppState& state, ModelContext& context, ProjectFiguresCache& figures, Stage stage,
                QWidget* parent = nullptr);

    Stage stage() const { return m_stage; }
    // How a card's links menu opens a new window.
    void setOpenWindow(ProjectLinksMenu::OpenWindow openWindow) { m_openWindow = std::move(openWindow); }
    // Shows the stage's projects among `live` (every unfinished project) that
    // `shows` lets through.
    void refresh(const QList<Project*>& live, const Filter& shows, const QHash<QString, ProjectRollup>& rollups,
                 const QDateTime& now);

    // The cards made so far: the first `cardBatch`, and more as the column scrolls.
    QList<ProjectCard*> cards() const { return m_cards; }
    // Gives the keyboard to the card of `project`, made now if the column
    // had not come to it yet; false when the column shows no card for it.
    bool giveKeyboardTo(const QUuid& project);
    using CardColumn::emptyText;
    bool isHighlighted() const override;

    static QString emptyText(Stage stage);

protected:
    void buildMoreCards() override;
    void markOver() override;
    void clearOver() override;
    void dropEvent(QDropEvent* event) override;

private:
    void startDrag(ProjectCard* card);
    // Makes the next `count` cards.
    void buildCards(qsizetype count);

    AppState& m_state;
    ModelContext& m_context;
    ProjectFiguresCache& m_figures;
    Stage m_stage;
    QList<ProjectCard*> m_cards;
    QList<Project*> m_live;
    QList<Project*> m_shown;
    QHash<QString, ProjectRollup> m_rollups;
    QDateTime m_now;
    ProjectLinksMenu::OpenWindow m_openWindow;
};
