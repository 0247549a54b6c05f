// The planning side with the keyboard alone, on a real bench window: Tab
// reaches every kind of card in the order the cards stand, the kit's ring
// shows on the card, Return opens what a click or a double click opens, the
// Menu key and Shift+F10 open the card's menu, and the keyboard stays on its
// card when the view makes its cards again. A week card's menu plans its task
// on a day and takes it off again.

#include "bench_fixture.h"
#include "tab_steps.h"

#include "app/menu_commands.h"
#include "bench/bench_window_root.h"
#include "bench/root_view.h"
#include "board/board_column.h"
#include "board/board_view.h"
#include "board/project_card.h"
#include "model/bench_save.h"
#include "model/planned_day.h"
#include "tasks/column_head.h"
#include "tasks/day_column.h"
#include "tasks/task_board.h"
#include "tasks/task_board_column.h"
#include "tasks/task_card.h"
#include "tasks/week_card.h"
#include "tasks/week_card_list.h"
#include "tasks/week_view.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct CardKind {
    const char* name;
    // Brings the view of these cards up.
    std::function<void(AppState&, Project&)> show;
    // The shown cards in reading order.
    std::function<QList<QWidget*>(BenchWindowRoot&)> cards;
    // The card's ring while the keyboard is on it.
    std::function<QWidget*(QWidget*)> ring;
    // Tab stops of a card's own between one card and the next.
    int stopsWithin;
    // What Return on the card opened: the id it names.
    std::function<std::optional<QUuid>(AppState&)> opened;
    // The id of the card's item.
    std::function<QUuid(QWidget*)> id;
};

// The view of that type on screen; a view left before may linger until deleted.
template <typename View> View* shown(QWidget& root)
{
    for (View* view : root.findChildren<View*>())
        if (view->isVisible())
            return view;
    return nullptr;
}

template <typename Card> QList<QWidget*> widgets(const QList<Card*>& cards)
{
    return {cards.begin(), cards.end()};
}

const CardKind cardKinds[] = {
    {"project card on the board", [](AppState& state, Project&) { state.place().setBenchView(BenchView::board); },
     [](BenchWindowRoot& root) {
         QList<QWidget*> all;
         for (BoardColumn* column : shown<BoardView>(root)->columns())
             all += widgets(column->cards());
         return all;
     },
     [](QWidget* card) { return static_cast<ProjectCard*>(card)->focusRing(); }, 0,
     [](AppState& state) { return state.place().openProjectID(); },
     [](QWidget* card) { return static_cast<ProjectCard*>(card)->projectID(); }},
    {"task card on a project's page",
     [](AppState& state, Project& project) { state.place().setOpenProjectID(project.id()); },
     [](BenchWindowRoot& root) {
         QList<QWidget*> all;
         for (TaskBoardColumn* column : shown<TaskBoard>(root)->columns())
             all += widgets(column->cards());
         return all;
     },
     [](QWidget* card) { return static_cast<TaskCard*>(card)->focusRing(); }, 1,
     [](AppState& state) { return state.modals().taskModalID(); },
     [](QWidget* card) { return static_cast<TaskCard*>(card)->taskID(); }},
    {"week card in the pool", [](AppState& state, Project&) { state.place().setBenchView(BenchView::week); },
     [](BenchWindowRoot& root) { return widgets(shown<WeekView>(root)->cards()); },
     [](QWidget* card) { return static_cast<WeekCard*>(card)->focusRing(); }, 0,
     [](AppState& state) { return state.modals().taskModalID(); },
     [](QWidget* card) { return static_cast<WeekCard*>(card)->taskID(); }},
};

class PlanningKeysTest : public BenchFixture {
protected:
    void SetUp() override
    {
        project = addProject(u"Oak stool"_s);
        addProject(u"Walnut tray"_s);
        first = addTask(project, u"Sand the rim"_s);
        addTask(project, u"Oil the seat"_s);
        ASSERT_TRUE(saveBench(*context));
        window = std::make_unique<BenchWindowRoot>(BenchWindow{.id = QUuid::createUuid(), .seed = std::nullopt},
                                                   windows, *context, clock, deploys,
                                                   MenuCommands::Actions{.quit = [] {}});
        window->resize(1280, 860);
        window->show();
        activate();
    }

    // The window takes the keyboard again, as after a menu closed: off screen
    // nothing hands it back.
    void activate()
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void showCards(const CardKind& kind)
    {
        // Tab starts from the window's first stop.
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        kind.show(state(), *project);
        window->rootView().refresh();
        QCoreApplication::processEvents();
    }

    AppState& state() { return window->state(); }

    Project* project = nullptr;
    ProjectTask* first = nullptr;
    std::unique_ptr<BenchWindowRoot> window;
};

TEST_F(PlanningKeysTest, TabReachesEachKindOfCardInOrderAndReturnOpensIt)
{
    for (const CardKind& kind : cardKinds) {
        SCOPED_TRACE(kind.name);
        showCards(kind);
        const QList<QWidget*> cards = kind.cards(*window);
        ASSERT_GE(cards.size(), 2);
        const auto isCard = [&cards](QWidget* focus) { return cards.contains(focus); };
        QWidget* reached = tabUntil(*window, isCard);
        ASSERT_EQ(reached, cards[0]) << "Tab reached no card, or not the first one first";
        EXPECT_NE(kind.ring(reached), nullptr) << "no ring on the card Tab reached";

        // The next card is the next stop after the card's own controls.
        for (int stop = 0; stop < kind.stopsWithin; ++stop) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_TRUE(cards[0]->isAncestorOf(QApplication::focusWidget()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), cards[1]);
        EXPECT_EQ(kind.ring(cards[0]), nullptr);
        EXPECT_NE(kind.ring(cards[1]), nullptr);

        // A change of the store makes the cards again; the keyboard stays on
        // the card of the same item.
        const QUuid keyed = kind.id(cards[1]);
        const QPointer<QWidget> before = cards[1];
        addProject(u"Pine box"_s);
        first->setNote(u"Both faces"_s);
        ASSERT_TRUE(saveBench(*context));
        ASSERT_TRUE(waitUntil([&] { return !before; }));
        QWidget* again = QApplication::focusWidget();
        ASSERT_TRUE(kind.cards(*window).contains(again));
        EXPECT_EQ(kind.id(again), keyed);
        EXPECT_NE(kind.ring(again), nullptr);

        for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}}) {
            QTest::keyClick(again, key, modifiers);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "no menu for key " << key;
            EXPECT_FALSE(menu->actions().isEmpty());
            menu->close();
            ASSERT_TRUE(waitUntil([] { return !QApplication::activePopupWidget(); }));
            activate();
        }

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(kind.opened(state()), keyed);
        state().closeModals();
        state().place().setOpenProjectID(std::nullopt);
    }
}

// A project made from the keyboard keeps it: once the modal closes, its new
// card on the board has the keyboard, ring and all.
TEST_F(PlanningKeysTest, ANewProjectsCardTakesTheKeyboardOnceItIsMade)
{
    showCards(cardKinds[0]);
    state().modals().newProject();
    window->rootView().refresh();
    QLineEdit* name = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return name != nullptr;
    })) << "the modal's name field has no keyboard";
    QTest::keyClicks(name, u"Cherry box"_s);
    QTest::keyClick(name, Qt::Key_Return);
    Project* made = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (Project* each : context->fetch<Project>().value_or(QList<Project*>{}))
            if (each->name() == u"Cherry box"_s)
                made = each;
        return made != nullptr;
    }));
    ProjectCard* card = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        card = qobject_cast<ProjectCard*>(QApplication::focusWidget());
        return card && card->projectID() == made->id();
    })) << "the keyboard is on " << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");
    EXPECT_TRUE(waitUntil([&] { return card->focusRing() != nullptr; })) << "the keyboard is on the card unseen";
}

TEST_F(PlanningKeysTest, FromTheSearchTabGoesToTheCardsItFindsAndNoOther)
{
    state().search().openSearch();
    window->rootView().refresh();
    QCoreApplication::processEvents();
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr) << "the search did not take the keyboard";
    QTest::keyClicks(field, u"walnut"_s);
    // The board follows the search a moment later: the cards that take a
    // stop are the ones it finds.
    ASSERT_TRUE(waitUntil([this] {
        QList<ProjectCard*> stops = window->findChildren<ProjectCard*>();
        stops.removeIf(
            [](const ProjectCard* card) { return !card->isVisible() || card->focusPolicy() != Qt::TabFocus; });
        return !stops.isEmpty() && std::ranges::all_of(stops, [](const ProjectCard* card) {
            return card->nameText().contains(u"walnut"_s, Qt::CaseInsensitive);
        });
    }));
    // The search's own close button, then the one card it finds.
    QTest::keyClick(field, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* reached = qobject_cast<ProjectCard*>(QApplication::focusWidget());
    ASSERT_NE(reached, nullptr);
    EXPECT_EQ(reached->nameText(), u"Walnut tray"_s);
    EXPECT_NE(reached->focusRing(), nullptr);
    // Round the window again: the cards the search dims take no stop.
    EXPECT_EQ(tabUntil(*window, [reached](QWidget* focus) { return qobject_cast<ProjectCard*>(focus) && focus != reached; },
                       60),
              nullptr);
}

// The week card's menu plans without a drag: a pool card goes on a day, the
// keyboard follows it there, and from the day it goes back to the pool.
TEST_F(PlanningKeysTest, AWeekCardsMenuPlansItsTaskOnADayAndBackToThePool)
{
    state().place().setBenchView(BenchView::week);
    window->rootView().refresh();
    QCoreApplication::processEvents();
    auto* week = window->findChild<WeekView*>();
    ASSERT_NE(week, nullptr);
    const auto isCardOf = [this](QWidget* focus) {
        auto* card = qobject_cast<WeekCard*>(focus);
        return card && card->taskID() == first->id();
    };
    ASSERT_NE(tabUntil(*window, isCardOf), nullptr);
    // Picks the items of the open menu by their titles with the keyboard.
    const auto choose = [this](const QStringList& path) {
        for (const QString& title : path) {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            const QList<QAction*> actions = menu->actions();
            const auto found =
                std::ranges::find_if(actions, [&title](const QAction* action) { return action->text() == title; });
            ASSERT_NE(found, actions.end()) << title.toStdString();
            menu->setActiveAction(*found);
            QTest::keyClick(menu, Qt::Key_Return);
        }
        ASSERT_TRUE(waitUntil([] { return !QApplication::activePopupWidget(); }));
        activate();
    };

    DayColumn* thursday = week->days()[3];
    const QString day = ColumnHead::capitalized(thursday->head()->titleText());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Menu);
    choose({u"Plan On"_s, day});
    ASSERT_TRUE(waitUntil([&] { return first->livePlannedDays().size() == 1; }));
    EXPECT_EQ(first->livePlannedDays().first()->day(), thursday->day());
    ASSERT_TRUE(waitUntil([&] { return thursday->list()->cards().size() == 1; }));
    EXPECT_EQ(QApplication::focusWidget(), thursday->list()->cards().first()) << "the keyboard stayed behind";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
    choose({u"Back to the Pool"_s});
    EXPECT_TRUE(waitUntil([&] { return first->livePlannedDays().isEmpty(); }));
}

} // namespace
