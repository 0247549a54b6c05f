#pragma once

#include "model/project_rollup.h"
#include "screenkit/address_opener.h"
#include "stack/stack_card.h"
#include "stack/upgrade_split.h"
#include "stackview/expanded_project.h"
#include "stackview/account_environment.h"
#include "ui/kit_widget.h"

#include <QList>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class AppState;
class ModelContext;
class QGridLayout;
class QuietScroll;
class StyledLabel;

// The stack's projects tab: a card for every project of the account's
// package inventory whose repository is scanned (or that was typed by hand),
// in as many columns as the width takes; a line naming the repositories the
// scan list leaves out; and, over it all, the full view of the card opened,
// by a click or when another stack screen asks for a project or a package.
// A repository with no bench project can be put on the bench from its card.
class TavrinProjectsView : public KitWidget {
    Q_OBJECT
public:
    // `onConfigure` opens the scan settings from the unscanned line; without
    // it the line is drawn but does nothing.
    TavrinProjectsView(AppState& state, ModelContext& context, AccountEnvironment environment,
                       AddressOpener::Launch openLink, std::function<void()> onConfigure, QWidget* parent = nullptr);

    // Every live inventory project's card, by name as a file manager orders
    // names; a project no cached package names has none.
    static QList<StackCard> cards(const ModelContext& context);
    // How many columns of cards a width takes: one to four.
    static int gridColumns(double width);

    const QList<StackCard>& shownCards() const { return m_cards; }
    // The full view of the opened card; none while no card is open.
    ExpandedProject* opened() const { return m_expanded; }
    void open(const StackCard& card, std::optional<QUuid> package);

    // The controls in a card's header: the board and code links of its bench
    // project, or "+ bench" for a repository no bench project backs. The
    // quick look of a project puts the same ones on its card.
    static QList<QWidget*> headerActions(AppState& state, ModelContext& context, const StackCard& card);
    // The severity line and bar of a card's counts, on the stack's ground.
    static QWidget* summary(const ProjectRollup& rollup, RepoKnown repo);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void makeMoreCards();
    void layOutGrid();
    void takeCardRequest();
    void takeFocusRequest();
    void closeOpened();

    AppState& m_state;
    ModelContext& m_context;
    AccountEnvironment m_environment;
    AddressOpener::Launch m_openLink;
    std::function<void()> m_onConfigure;
    QList<StackCard> m_cards;
    // The cards shown in the grid, of which the first are made.
    QList<StackCard> m_listed;
    QuietScroll* m_scroll = nullptr;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QList<QWidget*> m_cardViews;
    QWidget* m_unscanned = nullptr;
    StyledLabel* m_unscannedText = nullptr;
    int m_columns = 0;
    QPointer<ExpandedProject> m_expanded;
};
