/*
 * Exercises the whole project board against a real model context: columns, cards, drops, the done
 * strip, the status line and the warning for failed saves. Tests insert projects and their
 * repositories, requests or logged time, build a BoardView on the fixture's host, and then read
 * the texts the widgets expose. Some call rebuild to redraw at once, others wait for the board to
 * follow the store by itself. Drops are sent as plain text holding a project's id. A redraw may
 * replace the cards, so card pointers have to be looked up again afterwards.
 */
#include "project/project_screen_fixture.h"

#include "board/board_column.h"
#include "board/board_drop.h"
#include "board/board_view.h"
#include "board/done_strip.h"
#include "board/health_marks.h"
#include "board/project_card.h"
#include "model/project_figures.h"
#include "model/project_figures_cache.h"
#include "model/project_task_leads.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "model/stored_sync_marks.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/calendar.h"
#include "platform/reference_date.h"
#include "platform/store/store_health.h"
#include "screenkit/board_text.h"
#include "support/drop_text.h"
#include "support/store_fault.h"
#include "support/wait_until.h"
#include "ui/look_scope.h"
#include "ui/quiet_scroll.h"
#include "ui/unseen_dot.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QImage>
#include <QScrollBar>
#include <QToolTip>

namespace {

class BoardViewTest : public ProjectScreenTest {
protected:
    // The host owns the board, and the size is taken from the host here, so a test that wants
    // another window size has to resize the host first. Showing the host shows the board with it.
    BoardView* makeBoard()
    {
        auto* board = new BoardView(state, *context, *figures, &host);
        board->resize(host.size());
        host.show();
        return board;
    }

    // A project whose board key is `key`.
    Project* keyed(const QString& name, Stage stage, double key, Category* category = nullptr)
    {
        Project* project = makeProject(name, stage, category);
        project->setSortIndex(key);
        return project;
    }

    // Null for a stage without a column, which is the case for done. Most callers dereference the
    // result directly, so they may only ask for the four stages on the board.
    static BoardColumn* column(BoardView& board, Stage stage)
    {
        for (BoardColumn* column : board.columns())
            if (column->stage() == stage)
                return column;
        return nullptr;
    }

    // Lists the cards made so far, in display order. A long column makes its cards as it scrolls,
    // so this can be shorter than countText says.
    static QStringList names(const BoardColumn& column)
    {
        QStringList out;
        for (const ProjectCard* card : column.cards())
            out.append(card->nameText());
        return out;
    }

    // Finds a card by its shown name and gives null if the filter hides it or it has not been made
    // yet. Names must therefore be unique within a column.
    ProjectCard* card(BoardView& board, Stage stage, const QString& name)
    {
        for (ProjectCard* card : column(board, stage)->cards())
            if (card->nameText() == name)
                return card;
        return nullptr;
    }

    // Takes the text from BoardDrop, so the drop tests follow its format instead of spelling out
    // their own.
    static QString payload(const Project& project) { return BoardDrop::payloadText(project); }

    // Lets one test start over with no repositories while its projects stay.
    void dropRemotes()
    {
        const QList<RemoteSource*> remotes = context->fetch<RemoteSource>().value();
        for (RemoteSource* remote : remotes)
            context->remove(remote);
    }

    // Held by pointer so that a test can drop the cache and build it anew when it swaps the
    // context. The initialiser uses the context, so the base fixture must have it ready before
    // SetUp runs.
    std::unique_ptr<ProjectFiguresCache> figures = std::make_unique<ProjectFiguresCache>(*context);
};

TEST_F(BoardViewTest, AnEmptyBoardShowsEveryColumnWithItsEmptyTextAndNoFinishedProjects)
{
    BoardView* board = makeBoard();
    // The rows are in the order the columns stand on the board, since the loop below compares them
    // by index.
    const struct {
        Stage stage;
        const char* name;
        const char* empty;
    } columns[] = {{Stage::idea, "column-idea", "Nothing new yet."},
                   {Stage::planning, "column-planning", "Nothing being scoped."},
                   {Stage::building, "column-building", "Nothing in the shop."},
                   {Stage::ongoing, "column-ongoing", "Nothing being kept up."}};
    // Stops the test before the loop indexes past the end.
    ASSERT_EQ(board->columns().size(), 4);
    for (qsizetype i = 0; i < 4; ++i) {
        SCOPED_TRACE(columns[i].name);
        EXPECT_EQ(board->columns()[i]->stage(), columns[i].stage);
        EXPECT_EQ(board->columns()[i]->countText(), QStringLiteral("0"));
        EXPECT_EQ(board->columns()[i]->emptyText(), QString::fromUtf8(columns[i].empty));
    }
    EXPECT_EQ(board->doneStrip()->count(), 0);
    EXPECT_EQ(board->statusLine()->text(),
              QStringLiteral("0 active · finished projects leave the board, and stay in the list"));
}

TEST_F(BoardViewTest, CardsStandInTheirStageByBoardKeyAndFinishedOnesOnlyCount)
{
    // A sort index of 1 sorts before a project created in 2024 without one.
    Project* dated = makeProject(QStringLiteral("Dated"), Stage::idea);
    dated->setCreatedAt(QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC));
    keyed(QStringLiteral("First"), Stage::idea, 1.0);
    keyed(QStringLiteral("Shop"), Stage::building, 5.0);
    makeProject(QStringLiteral("Finished"), Stage::done);
    makeProject(QStringLiteral("Also finished"), Stage::done);
    BoardView* board = makeBoard();

    EXPECT_EQ(names(*column(*board, Stage::idea)), (QStringList{"First", "Dated"}));
    EXPECT_EQ(names(*column(*board, Stage::building)), QStringList{"Shop"});
    EXPECT_EQ(column(*board, Stage::idea)->countText(), QStringLiteral("2"));
    EXPECT_EQ(column(*board, Stage::idea)->emptyText(), QString());
    EXPECT_EQ(column(*board, Stage::planning)->emptyText(), QStringLiteral("Nothing being scoped."));
    EXPECT_EQ(board->doneStrip()->count(), 2);
    // First, Dated and Shop make three; the two finished projects are counted by the strip alone.
    EXPECT_EQ(board->statusLine()->text(),
              QStringLiteral("3 active · finished projects leave the board, and stay in the list"));

    // The board follows the store on its own.
    makeProject(QStringLiteral("Later"), Stage::ongoing);
    // Nothing calls rebuild here. The redraw comes through the event loop, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return names(*column(*board, Stage::ongoing)) == QStringList{"Later"}; }));
}

// The bench makes a board apart, hands it the rollups and places it in its
// window: the board drawn then is the one the window shows, and only a look of
// its own makes it draw its cards again.
TEST_F(BoardViewTest, ABoardPlacedInItsWindowIsDrawnOnceUntilTheLookChanges)
{
    makeProject(QStringLiteral("Kept"), Stage::building);
    auto board = std::make_unique<BoardView>(state, *context, *figures);
    board->setRollups({});
    // A precondition: if the looks differed, placing the board in the window would be a good
    // reason to draw it again and the check below would prove nothing.
    ASSERT_EQ(LookScope::of(board.get()), LookScope::of(&host));
    // A QPointer turns null when its object is deleted, so it tells a card that was kept from a
    // new one with the same name. value(0) gives null for an empty column, which the next check
    // catches.
    const QPointer<ProjectCard> drawn = column(*board, Stage::building)->cards().value(0);
    ASSERT_TRUE(drawn);
    // The host becomes the parent while the unique_ptr still owns the board. The local pointer
    // deletes it at the end of the test, before the fixture's host, and a deleted child leaves its
    // parent, so it is not deleted twice.
    board->setParent(&host);
    board->show();
    // A redraw could be queued rather than immediate, so one turn of the event loop has to pass
    // before the card counts as kept.
    ASSERT_TRUE(waitForNextTurn());
    EXPECT_TRUE(drawn) << "the board was drawn again in the look it had";

    LookScope::set(&host, Look{Palette::lightTavrin(), Theme::light, 1.0});
    ASSERT_TRUE(waitForNextTurn());
    EXPECT_FALSE(drawn);
    EXPECT_EQ(names(*column(*board, Stage::building)), QStringList{"Kept"});
}

// Every sync round keeps new marks in the store; one that brought nothing
// changes nothing the board shows, so its cards stay as they were made.
TEST_F(BoardViewTest, NewSyncMarksAloneBuildNoCard)
{
    Project* project = makeProject(QStringLiteral("Kept"), Stage::building);
    BoardView* board = makeBoard();
    // The new project is itself a change that may redraw the board. It is saved and its events are
    // let through first, so that the card remembered below is the settled one.
    ASSERT_TRUE(context->save());
    ASSERT_TRUE(waitForPostedEvents());
    ASSERT_TRUE(waitForNextTurn());
    const QPointer<ProjectCard> drawn = column(*board, Stage::building)->cards().value(0);
    ASSERT_TRUE(drawn);

    // The first round keeps marks where there were none, the second replaces them with different
    // ones; neither may cost a card.
    for (const QByteArray& marks : {QByteArray("first"), QByteArray("moved")}) {
        StoredSyncMarks::keep(*context, marks);
        ASSERT_TRUE(context->save());
        ASSERT_TRUE(waitForPostedEvents());
        ASSERT_TRUE(waitForNextTurn());
        EXPECT_TRUE(drawn) << "the board was built again for marks " << marks.constData();
    }

    // The counterpart: a change the board does show must still replace the card, or the checks
    // above would also pass on a board that had stopped listening.
    project->setName(QStringLiteral("Renamed"));
    ASSERT_TRUE(waitUntil([&] { return !drawn; }));
    EXPECT_EQ(names(*column(*board, Stage::building)), QStringList{"Renamed"});
}

TEST_F(BoardViewTest, ALongColumnCountsEveryCardAndMakesThemAsItScrolls)
{
    // Three batches, so that the cards made first cannot be all of them.
    const qsizetype many = BoardColumn::cardBatch * 3;
    for (qsizetype i = 0; i < many; ++i)
        keyed(QStringLiteral("Project %1").arg(i), Stage::idea, double(i));
    host.resize(1200, 500);
    BoardView* board = makeBoard();
    BoardColumn* ideas = column(*board, Stage::idea);
    // Delivers the pending layout requests now, without running the event loop, so the column has
    // its real height when the cards are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(ideas->countText(), QString::number(many));
    ASSERT_LT(ideas->cards().size(), many) << "only what fills the screen is made at first";
    EXPECT_EQ(names(*ideas).first(), QStringLiteral("Project 0"));

    auto* scroll = ideas->findChild<QuietScroll*>();
    ASSERT_NE(scroll, nullptr);
    // Each new batch makes the content longer and moves the maximum, so the bar is pushed to the
    // end again on every try until no card is missing.
    ASSERT_TRUE(waitUntil([&] {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        return ideas->cards().size() == many;
    }));
    EXPECT_EQ(names(*ideas).last(), QStringLiteral("Project %1").arg(many - 1));

    // A change redraws the column with as many cards as were made, so the
    // place scrolled to stays.
    board->rebuild();
    EXPECT_EQ(ideas->cards().size(), many);
}

// The project just added takes the keyboard on its card, which the column
// scrolls into view with its ring showing: among the cards made first, below
// the column's end, and beyond them, where the column had made no card yet.
TEST_F(BoardViewTest, TheNewProjectsCardTakesTheKeyboardInViewWithItsRing)
{
    host.resize(1200, 500);
    BoardView* board = makeBoard();
    host.activateWindow();
    // A widget gets the keyboard focus only in the active window, so hasFocus below depends on
    // this.
    ASSERT_TRUE(waitUntil([&] { return host.isActiveWindow(); }));
    int made = 0;
    // First the new card is the last of the first batch, with cardBatch - 1 projects before it.
    // Then the column is filled up to two batches of plain projects, which puts the new card
    // beyond the cards made first.
    for (const qsizetype before : {BoardColumn::cardBatch - 1, BoardColumn::cardBatch * 2}) {
        SCOPED_TRACE(before);
        while (made < before) {
            keyed(QStringLiteral("Project %1").arg(made), Stage::idea, double(made));
            ++made;
        }
        const QString name = QStringLiteral("Kiln %1").arg(before);
        // The large key puts the project after all the numbered ones, at the very end of the
        // column.
        Project* added = keyed(name, Stage::idea, 1000 + double(before));
        // Marks the project as the one just made; this is what sends the keyboard to its card, as
        // no other project here takes it.
        state.modals().setMadeProjectID(added->id());
        ProjectCard* shown = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            shown = card(*board, Stage::idea, name);
            return shown && shown->hasFocus();
        }));
        auto* scroll = column(*board, Stage::idea)->findChild<QuietScroll*>();
        ASSERT_NE(scroll, nullptr);
        // Where the column has laid the card out, not where it was made.
        EXPECT_TRUE(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // The card's rectangle in viewport coordinates, so contains is true only if the whole
            // card is in view. A card not yet laid out sits at y 0, which the other condition
            // rules out.
            const QRect inView(shown->mapTo(scroll->viewport(), QPoint(0, 0)), shown->size());
            return shown->y() > 0 && scroll->viewport()->rect().contains(inView);
        })) << "the card is out of sight";
        ASSERT_NE(shown->focusRing(), nullptr);
        EXPECT_TRUE(shown->focusRing()->isVisible());
    }
}

// A column taller than the window scrolls rather than squeezing its cards:
// every card is as tall as its lines need, at both ends of the text scale.
TEST_F(BoardViewTest, CardsHoldAllTheirLinesInAColumnTallerThanTheWindow)
{
    for (const QString& name : {QStringLiteral("Salt Cedar Torso"), QStringLiteral("Field Recorder Mk II"),
                                QStringLiteral("Letterpress Almanac"), QStringLiteral("Copper Bowl Set")})
        keyed(name, Stage::idea, 0);
    host.resize(1200, 500);
    BoardView* board = makeBoard();
    // The same board is taken through both scales. The cards may be replaced at a change of look,
    // so they are fetched anew on every try.
    for (const double scale : {1.0, 1.6}) {
        LookScope::set(&host, Look{Palette::darkTavrin(), Theme::dark, scale});
        ASSERT_TRUE(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QList<ProjectCard*> cards = column(*board, Stage::idea)->cards();
            // The count guards the height check, because all_of is true for an empty list.
            return cards.size() == 4 && std::ranges::all_of(cards, [](const ProjectCard* card) {
                       return card->height() >= card->heightForWidth(card->width());
                   });
        })) << "at text scale " << scale;
    }
}

// A cached request is read when the project's reading record was made at its
// head and holds as many read files as it changes (a request of no files: when
// the record is complete); the card's next action counts the others.
TEST_F(BoardViewTest, ACardAsksToReadTheChangesTheUnreadRuleLeaves)
{
    struct Case {
        const char* name;
        int files;
        std::optional<QString> recordHead; // none: no record
        int readFiles;
        bool completed;
        bool unread;
    };
    const QString head = QStringLiteral("h2");
    const std::vector<Case> cases = {
        {"no record", 3, std::nullopt, 0, false, true},
        {"read at an older head", 3, QStringLiteral("h1"), 3, true, true},
        {"two of three files read", 3, head, 2, false, true},
        {"every file read", 3, head, 3, true, false},
        {"no files, record not complete", 0, head, 0, false, true},
        {"no files, record complete", 0, head, 0, true, false},
    };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Collects one request of every case, so its card tests the count, while each case's own
    // project below tests the wording for a single request.
    Project* all = makeProject(QStringLiteral("All"), Stage::building);
    int number = 10;
    // Each call uses up a number, which also goes into the node id, so the two requests made for
    // one case stay distinct. The record is tied to its request through that node id and a head
    // that may differ from the request's own.
    const auto request = [&](Project* project, const Case& c) {
        auto* pr = context->insert(ModelObject::make<PullRequestCache>());
        pr->setNodeID(QStringLiteral("node-%1").arg(++number));
        pr->setNumber(number);
        pr->setHeadRefOid(head);
        pr->setChangedFileCount(c.files);
        pr->setCreatedAt(now.addSecs(number));
        pr->setProject(project);
        if (c.recordHead) {
            auto* record = context->insert(ModelObject::make<ReviewRecord>(pr->nodeID(), *c.recordHead));
            QStringList read;
            for (int i = 0; i < c.readFiles; ++i)
                read.append(QStringLiteral("f%1").arg(i));
            record->setReadFileIDs(read);
            if (c.completed)
                record->setCompletedAt(now);
            record->setProject(project);
        }
        return pr;
    };
    QHash<QString, QString> alone;
    for (const Case& c : cases) {
        request(all, c);
        Project* own = makeProject(QString::fromLatin1(c.name), Stage::building);
        const PullRequestCache* pr = request(own, c);
        // Numbers start at 11 and every case uses two, the second for its own project. The first
        // case therefore expects "Read #12 — 3 files", and the fifth, with no files, just "Read
        // #20".
        const QString files = c.files == 0 ? QString() : QStringLiteral(" \u2014 %1 files").arg(c.files);
        alone.insert(own->name(),
                     c.unread ? QStringLiteral("Read #%1").arg(pr->number()) + files : QStringLiteral("No tasks yet."));
    }
    BoardView* board = makeBoard();
    // Four of the six cases are unread, so the card with all the requests reads "Read 4 changes".
    const qsizetype unread = std::ranges::count_if(cases, &Case::unread);
    EXPECT_EQ(card(*board, Stage::building, QStringLiteral("All"))->next().text,
              QStringLiteral("Read %1 changes").arg(unread));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProjectCard* shown = card(*board, Stage::building, QString::fromLatin1(c.name));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->next().text, alone.value(QString::fromLatin1(c.name)));
    }
}

TEST_F(BoardViewTest, TheTypeFilterHidesCardsButDropsStillCountTheHiddenOnes)
{
    Category* web = makeCategory(QStringLiteral("Web"));
    Category* tools = makeCategory(QStringLiteral("Tools"));
    keyed(QStringLiteral("Site"), Stage::idea, 1.0, web);
    keyed(QStringLiteral("Hidden tool"), Stage::building, 7.0, tools);
    keyed(QStringLiteral("Shop"), Stage::building, 3.0, web);
    Project* moved = keyed(QStringLiteral("Moved"), Stage::idea, 2.0, web);
    makeProject(QStringLiteral("Loose"), Stage::planning);
    BoardView* board = makeBoard();
    state.place().setBoardCategoryID(web->id());
    // Applies the filter at once instead of waiting for the board to notice the new choice.
    board->rebuild();

    EXPECT_EQ(names(*column(*board, Stage::idea)), (QStringList{"Site", "Moved"}));
    EXPECT_EQ(names(*column(*board, Stage::building)), QStringList{"Shop"});
    // Loose has no category, so choosing one hides it, and the column counts and words itself as
    // empty.
    EXPECT_EQ(column(*board, Stage::planning)->countText(), QStringLiteral("0"));
    EXPECT_EQ(column(*board, Stage::planning)->emptyText(), QStringLiteral("Nothing being scoped."));
    // Shown are Site, Moved and Shop; the five also take in Hidden tool and Loose.
    EXPECT_EQ(board->statusLine()->text(), QStringLiteral("Showing 3 of 5 active projects — only Web"));

    // Dropped on the column, it lands after the hidden card too.
    ASSERT_TRUE(dropText(column(*board, Stage::building), payload(*moved)));
    EXPECT_EQ(moved->stage(), Stage::building);
    // One past the hidden card's 7.0. Counting only the visible Shop at 3.0 would give 4.0 and put
    // the card before the hidden one.
    EXPECT_EQ(moved->sortIndex(), 8.0);

    state.place().setBoardCategoryID(std::nullopt);
    board->rebuild();
    // With the filter off the keys 3, 7 and 8 show the order the drop really made.
    EXPECT_EQ(names(*column(*board, Stage::building)), (QStringList{"Shop", "Hidden tool", "Moved"}));
}

TEST_F(BoardViewTest, DropsPlaceCardsAtTheEndBeforeTheFirstAndBetweenTwo)
{
    // The sort keys in this test are written as offsets from this value, so the expected results
    // can be read as sums.
    const double base = 1000;
    const struct {
        const char* name;
        const char* onto; // a card's name, or none for the column itself
        Stage stage;
        double key;
        QStringList order;
    } cases[] = {
        // At the end of another column: one past its last key.
        {"to the end", nullptr, Stage::planning, base + 21, {"P1", "P2", "Mover"}},
        // Before the first card: half a day before it.
        {"before the first", "P1", Stage::planning, base + 10 - 43200, {"Mover", "P1", "P2"}},
        // Between two cards: the mean of their keys.
        {"between two", "P2", Stage::planning, base + 15, {"P1", "Mover", "P2"}},
        // Within its own column, above the card that followed it.
        {"within its column", "I1", Stage::idea, base + 1 - 43200, {"Mover", "I1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so the projects of the previous case are cleared out first.
        // The loop runs over a fetched list, which removing does not change.
        const QList<Project*> old = context->fetch<Project>().value();
        for (Project* project : old)
            context->remove(project);
        keyed(QStringLiteral("P1"), Stage::planning, base + 10);
        keyed(QStringLiteral("P2"), Stage::planning, base + 20);
        keyed(QStringLiteral("I1"), Stage::idea, base + 1);
        Project* mover = keyed(QStringLiteral("Mover"), Stage::idea, base);
        // Mover normally stands before I1, at 1000 against 1001. Here it has to start after it, at
        // 1005, or dropping it above I1 would move nothing.
        if (QString::fromLatin1(c.name) == QStringLiteral("within its column"))
            mover->setSortIndex(base + 5);
        // A move to another stage clears what finishing left behind.
        if (c.stage != Stage::idea)
            mover->setClosingNote(QStringLiteral("stale note"));
        // A board for each case, destroyed at the end of the round, so no card of a removed
        // project lives on into the next one.
        BoardView board(state, *context, *figures, &host);
        board.rebuild();
        // A drop on a card means "before this card", a drop on the column itself means "at the
        // end".
        QWidget* target =
            c.onto ? static_cast<QWidget*>(card(board, c.stage, QString::fromLatin1(c.onto))) : column(board, c.stage);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(dropText(target, payload(*mover)));
        EXPECT_EQ(mover->stage(), c.stage);
        // The expected keys are 1021, -42190, 1015 and -42199. A key may go below zero, as only
        // the order counts.
        EXPECT_DOUBLE_EQ(*mover->sortIndex(), c.key);
        EXPECT_EQ(mover->closingNote(), QString());
        // The drop has changed the store; the order of the cards is read only after a redraw.
        board.rebuild();
        EXPECT_EQ(names(*column(board, c.stage)), c.order);
        EXPECT_FALSE(context->hasChanges()) << "the drop saves";
    }
}

TEST_F(BoardViewTest, ADropBetweenCardsWithEqualKeysRenumbersTheColumnFirst)
{
    // Three equal keys leave no room: the mean of A and B would be 4.0 again, and Mover would tie
    // with its neighbours.
    keyed(QStringLiteral("A"), Stage::building, 4.0);
    keyed(QStringLiteral("B"), Stage::building, 4.0);
    keyed(QStringLiteral("C"), Stage::building, 4.0);
    Project* mover = keyed(QStringLiteral("Mover"), Stage::idea, 1.0);
    BoardView* board = makeBoard();

    ASSERT_TRUE(dropText(card(*board, Stage::building, QStringLiteral("B")), payload(*mover)));
    board->rebuild();
    EXPECT_EQ(names(*column(*board, Stage::building)), (QStringList{"A", "Mover", "B", "C"}));
    // The renumbering gives A 1 and B 2, so the mean of the two is 1.5.
    EXPECT_DOUBLE_EQ(*mover->sortIndex(), 1.5);
}

TEST_F(BoardViewTest, DropsThatChangeNothingSaveNothing)
{
    Project* own = keyed(QStringLiteral("Own"), Stage::idea, 3.0);
    keyed(QStringLiteral("Other"), Stage::idea, 4.0);
    Project* finished = makeProject(QStringLiteral("Finished"), Stage::done);
    // Starts with nothing pending, so any change found after a drop was made by that drop.
    ASSERT_TRUE(context->save());
    BoardView* board = makeBoard();
    // A well-formed id that belongs to no project, unlike the texts above it in the table that are
    // no id at all.
    const QString deleted = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();

    // The targets are looked up once for all the cases, which works only because none of these
    // drops gives the board a reason to replace its cards. The braced text holds a real project's
    // id and is still refused: the payload has to be the bare id.
    const struct {
        const char* name;
        QWidget* target;
        QString text;
    } cases[] = {
        {"its own column", column(*board, Stage::idea), payload(*own)},
        {"itself", card(*board, Stage::idea, QStringLiteral("Own")), payload(*own)},
        {"no uuid on a column", column(*board, Stage::building), QStringLiteral("hello")},
        {"no uuid on a card", card(*board, Stage::idea, QStringLiteral("Other")), QStringLiteral("not-a-uuid")},
        {"no uuid on the strip", board->doneStrip(), QStringLiteral("{") + payload(*own) + QStringLiteral("}")},
        {"an unknown project", column(*board, Stage::building), deleted},
        {"a finished project", column(*board, Stage::building), payload(*finished)},
        {"an empty text on the strip", board->doneStrip(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets up a drag in progress, since a drop sent straight to the widget starts none.
        // Without it the checks at the end would find nothing to have been cleared.
        state.drag().setDraggingProjectID(own->id());
        state.drag().setOverStage(Stage::building);
        EXPECT_FALSE(dropText(c.target, c.text));
        EXPECT_FALSE(context->hasChanges());
        EXPECT_EQ(own->stage(), Stage::idea);
        EXPECT_EQ(own->sortIndex(), 3.0);
        EXPECT_EQ(finished->stage(), Stage::done);
        EXPECT_EQ(state.modals().finishingProjectID(), std::nullopt);
        // The drag ends whatever the drop did.
        EXPECT_EQ(state.drag().draggingProjectID(), std::nullopt);
        EXPECT_EQ(state.drag().overStage(), std::nullopt);
    }
}

TEST_F(BoardViewTest, ADropOnTheDoneStripFinishesTheProjectAndAsksForTheClosingNote)
{
    Project* project = keyed(QStringLiteral("Ship it"), Stage::ongoing, 2.0);
    project->setClosingNote(QStringLiteral("old"));
    BoardView* board = makeBoard();
    // Taken before the drop, so a completion time left from earlier, or none, could not pass for
    // the one the drop sets.
    const QDateTime before = QDateTime::currentDateTimeUtc();

    ASSERT_TRUE(dropText(board->doneStrip(), payload(*project)));
    EXPECT_EQ(project->stage(), Stage::done);
    EXPECT_GE(*project->completedAt(), before);
    // The old note is cleared, because the user is about to be asked for a new one.
    EXPECT_EQ(project->closingNote(), QString());
    // The board only records which project is being finished; the form that asks for the note
    // follows from this state.
    EXPECT_EQ(state.modals().finishingProjectID(), project->id());
    EXPECT_FALSE(context->hasChanges());
    board->rebuild();
    EXPECT_EQ(board->doneStrip()->count(), 1);
    EXPECT_TRUE(column(*board, Stage::ongoing)->cards().isEmpty());
}

TEST_F(BoardViewTest, ACardShowsTheHoursLoggedFromAMinuteUp)
{
    Project* project = keyed(QStringLiteral("Timed"), Stage::building, 1.0);
    // A start in the past keeps the session's end in the past too, as the longest case lasts
    // little over an hour.
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    auto* entry = context->insert(ModelObject::make<TimeEntry>(project, QString(), start));
    auto* session = context->insert(ModelObject::make<TimeSession>(start, start.addSecs(59)));
    session->setEntry(entry);
    BoardView* board = makeBoard();
    // Below a full minute nothing is shown. Above it the seconds are cut off: 3725 is one hour,
    // two minutes and five seconds, shown as 1:02.
    const struct {
        int seconds;
        const char* shown;
    } cases[] = {{59, ""}, {60, "0:01"}, {3725, "1:02"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        session->setEnd(start.addSecs(c.seconds));
        // The hours come from the figures, so the longer session shows up only after a redraw.
        board->rebuild();
        EXPECT_EQ(card(*board, Stage::building, QStringLiteral("Timed"))->hoursText(), QString::fromLatin1(c.shown));
    }
}

// The pointer over a card's unseen mark finds the kit's dot, which says what
// it marks and grows with the text scale; a seen project shows none.
TEST_F(BoardViewTest, AnUnseenProjectsDotSaysWhatItMarksAndGrowsWithTheText)
{
    Project* project = keyed(QStringLiteral("Fresh"), Stage::building, 1.0);
    project->setIsUnseen(true);
    BoardView* board = makeBoard();
    // Looks up card and dot anew on each call, since a redraw may replace both. childAt returns
    // the topmost child at a point, so a dot covered by another widget does not count: the pointer
    // could not reach it.
    const auto dotOf = [&]() -> UnseenDot* {
        ProjectCard* shown = card(*board, Stage::building, QStringLiteral("Fresh"));
        for (auto* dot : shown->findChildren<UnseenDot*>())
            if (dot->isVisibleTo(shown) && shown->childAt(dot->geometry().center()) == dot)
                return dot;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return dotOf() != nullptr; }));
    EXPECT_EQ(dotOf()->toolTip(), QStringLiteral("Added since you last opened this"));
    const int small = dotOf()->width();
    LookScope::set(&host, Look{Palette::darkTavrin(), Theme::dark, 1.6});
    // The dot may be missing for a moment while the board redraws for the new scale, so the
    // pointer is tested before its width.
    ASSERT_TRUE(waitUntil([&] { return dotOf() && dotOf()->width() > small; }));

    project->setIsUnseen(false);
    board->rebuild();
    EXPECT_EQ(dotOf(), nullptr);
}

TEST_F(BoardViewTest, OnlyACardDragOverATargetHighlightsIt)
{
    Project* project = keyed(QStringLiteral("Dragged"), Stage::idea, 1.0);
    BoardView* board = makeBoard();
    BoardColumn* planning = column(*board, Stage::planning);

    // A stage under the pointer is not enough. The column lights up only once the state also names
    // a dragged project.
    state.drag().setOverStage(Stage::planning);
    EXPECT_FALSE(planning->isHighlighted()) << "a text dragged from elsewhere";
    state.drag().setDraggingProjectID(project->id());
    EXPECT_TRUE(planning->isHighlighted());
    EXPECT_FALSE(board->doneStrip()->isHighlighted());
    // The card being dragged is faded in its old place and gets its full opacity back when the
    // drag ends.
    EXPECT_DOUBLE_EQ(card(*board, Stage::idea, QStringLiteral("Dragged"))->opacity(), 0.35);
    state.drag().endProjectDrag();
    EXPECT_FALSE(planning->isHighlighted());
    EXPECT_DOUBLE_EQ(card(*board, Stage::idea, QStringLiteral("Dragged"))->opacity(), 1.0);
}

// A card whose next action is to read changes fades the review glyph while
// its repository's read is out of date and says why when pointed at; a task
// line keeps its glyph whatever the read. The due mark and the hours tell
// what they stand for, and the rest of a stale card says when it was touched.
TEST_F(BoardViewTest, ACardFadesItsReviewGlyphWhileTheReadIsStaleAndItsMarksExplainThemselves)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const std::string staleTip = "As of the last read that got through \u2014 the latest one did not";
    struct Case {
        const char* name;
        bool review;
        std::optional<qint64> readSecondsAgo; // none: never read
        bool failed;
        bool faded;
    };
    // A read counts as stale if the latest one failed or if it is too old, as after two hours. A
    // repository never read is not stale, since there is no earlier read whose result could be out
    // of date. The first case has to stay an unfaded review, because later cases compare with its
    // ink.
    const Case cases[] = {
        {"review, read a minute ago", true, 60, false, false},
        {"review, last read failed", true, 60, true, true},
        {"review, read two hours ago", true, 7200, false, true},
        {"review, never read", true, std::nullopt, true, false},
        {"task line, last read failed", false, 60, true, false},
    };
    // How far the glyph's strongest pixel stands from the card's ground.
    const auto glyphInk = [](ProjectCard& card) {
        const QImage image = card.grab().toImage();
        const QRect glyph = card.markRect(ProjectCard::Mark::kindGlyph).toAlignedRect();
        // Two pixels left of the glyph's corner, where the card is expected to be bare; a mark
        // drawn there would spoil the measure.
        const QColor ground = image.pixelColor(glyph.topLeft() - QPoint(2, 0));
        int most = 0;
        for (int y = glyph.top(); y <= glyph.bottom(); ++y)
            for (int x = glyph.left(); x <= glyph.right(); ++x) {
                const QColor at = image.pixelColor(x, y);
                most = std::max(most, std::abs(at.red() - ground.red()) + std::abs(at.green() - ground.green()) +
                                          std::abs(at.blue() - ground.blue()));
            }
        return most;
    };
    // The tooltip shown for the pointer resting at `at`, as text a failure prints.
    const auto tipAt = [](ProjectCard& card, QPointF at) {
        // Sends the help event directly instead of resting a pointer over the card. A tooltip's
        // text can outlast its window, so it counts only while the tooltip is visible.
        QHelpEvent help(QEvent::ToolTip, at.toPoint(), card.mapToGlobal(at.toPoint()));
        QApplication::sendEvent(&card, &help);
        return (QToolTip::isVisible() ? QToolTip::text() : QString()).toStdString();
    };
    host.resize(320, 400);
    host.show();
    std::optional<int> fullInk;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project* project = makeProject(QString::fromLatin1(c.name), Stage::building);
        // The review cases have this task as well, so they also show that changes to read come
        // before a task as the next action.
        makeTask(project, QStringLiteral("Fit the hinges"), TaskColumn::todo);
        auto* remote = context->insert(
            ModelObject::make<RemoteSource>(QStringLiteral("acme"), QStringLiteral("shop"), QString(), Provider::github));
        remote->setLastSyncFailed(c.failed);
        if (c.readSecondsAgo)
            remote->setLastSyncedAt(now.addSecs(-*c.readSecondsAgo));
        project->setRemote(remote);
        if (c.review) {
            auto* pr = context->insert(ModelObject::make<PullRequestCache>());
            pr->setNodeID(QStringLiteral("node-%1").arg(c.name));
            pr->setNumber(7);
            pr->setHeadRefOid(QStringLiteral("h1"));
            pr->setProject(project);
        }
        ProjectCard card(state, *project, &host);
        card.resize(300, 200);
        card.show();
        // Touched just now, so the card itself is not stale and its own tooltip cannot be mistaken
        // for the glyph's.
        card.refresh({}, ProjectFigures{.lastTouched = now}, ProjectTaskLeads::of(*context, {project}).value(project), now);
        ASSERT_EQ(card.next().nextKind, c.review ? NextKind::review : NextKind::doIt);
        EXPECT_EQ(card.isReadStale(), c.faded);
        const int ink = glyphInk(card);
        // Only unfaded review glyphs set the measure. The task line has a glyph of its own, whose
        // ink says nothing about this one.
        if (!c.faded && c.review)
            fullInk = ink;
        if (c.faded) {
            EXPECT_EQ(tipAt(card, card.markRect(ProjectCard::Mark::kindGlyph).center()), staleTip);
        } else {
            // The tooltip of the case before may take a moment to hide, so an empty answer is
            // waited for.
            EXPECT_TRUE(waitUntil(
                [&] { return tipAt(card, card.markRect(ProjectCard::Mark::kindGlyph).center()).empty(); }));
        }
        if (c.faded && fullInk) {
            // Between a fifth and three fifths of the full ink: clearly fainter, yet still drawn.
            EXPECT_LT(ink, *fullInk * 0.6);
            EXPECT_GT(ink, *fullInk * 0.2);
        }
    }
    ASSERT_TRUE(fullInk.has_value());
    // Out of a possible 765. If the full glyph were hardly visible, the ratios above would mean
    // little.
    EXPECT_GT(*fullInk, 150);

    // A stale card with a due task and an hour logged.
    Project* project = makeProject(QStringLiteral("Cabinet"), Stage::building);
    ProjectTask* task = makeTask(project, QStringLiteral("Order the glass"), TaskColumn::todo);
    task->setDue(now.addDays(-2));
    ProjectCard card(state, *project, &host);
    card.resize(300, 200);
    card.show();
    card.refresh({}, ProjectFigures{.loggedSeconds = 3725, .lastTouched = now.addDays(-30)},
                 ProjectTaskLeads::of(*context, {project}).value(project), now);
    // Taken from the model in the same way as the card's due mark, so the test does not depend on
    // how the date is worded.
    const QString due = project->mostUrgentDue(now, Calendar::current())->due.text;
    EXPECT_EQ(tipAt(card, card.markRect(ProjectCard::Mark::due).center()),
              (QStringLiteral("\u201COrder the glass\u201D \u2014 due ") + due).toStdString());
    EXPECT_EQ(tipAt(card, card.markRect(ProjectCard::Mark::hours).center()), "Hours logged on Cabinet");
    // A point in the middle, four pixels above the lower edge, away from the marks, so the card's
    // own tooltip answers. It speaks of the 30 days without a touch.
    EXPECT_TRUE(tipAt(card, QPointF(card.width() / 2.0, card.height() - 4.0)).starts_with("Nothing touched since "));
}

// A move on the board that the store file refuses to write shows the warning
// at the footer's right, with when and why in its tooltip, drawn in the
// danger colour; the next move that is written takes it away.
TEST_F(BoardViewTest, AFailedSaveShowsTheWarningUntilAGoodSaveClearsIt)
{
    // The health record is shared by the whole process, so a failure left by another test would
    // show the warning too early.
    StoreHealth::shared().clear();
    // Set up before the store is opened, and checked below to be watching it; otherwise the
    // refused write further down would quietly go through.
    StoreFault fault(QStringLiteral("bench.store"));
    auto opened = ModelContext::open(
        {StoreConfiguration{QString(), dir.filePath(QStringLiteral("bench.store")), benchSchema() + cacheSchema()}});
    ASSERT_TRUE(opened);
    ASSERT_TRUE(fault.isWatching());
    // Clock and figures were built on the old context, so they go first, then the context is
    // replaced, and both are built again on the new one. In another order they would be left
    // referring to a destroyed context.
    clock.reset();
    figures.reset();
    context = std::move(*opened);
    clock = std::make_unique<TimeKeeper>(*context, defaults);
    figures = std::make_unique<ProjectFiguresCache>(*context);
    Project* moved = keyed(QStringLiteral("Moved"), Stage::idea, 1.0);
    // One good save on the file first, so the failure below is due to the switch to read-only and
    // not to the store itself.
    ASSERT_TRUE(context->save());
    BoardView* board = makeBoard();
    HealthMarks& marks = *board->healthMarks();
    EXPECT_FALSE(marks.showsStoreMark());
    EXPECT_EQ(marks.storeMark()->toolTip(), QString());

    fault.setReadOnly(true);
    ASSERT_TRUE(dropText(column(*board, Stage::building), payload(*moved)));
    // Checked without a wait: the drop saves on the spot, and the mark has to be up when it
    // returns.
    ASSERT_TRUE(marks.showsStoreMark());
    const std::optional<StoreHealth::Failure> failure = StoreHealth::shared().failure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->message.isEmpty());
    EXPECT_TRUE(marks.storeMark()->toolTip().startsWith(u"A save didn't go through at "));
    EXPECT_TRUE(marks.storeMark()->toolTip().contains(failure->message));
    EXPECT_EQ(marks.storeMark()->accessibleName(), QStringLiteral("A save failed"));
    QWidget& warning = *marks.storeMark();
    // The mark needs a real size before it is grabbed, and the layout gives it one only later in
    // the event loop.
    ASSERT_TRUE(waitUntil([&] { return warning.isVisible() && warning.width() > 0 && warning.height() > 0; }));
    const QImage shown = marks.grab().toImage();
    const QColor danger = marks.look().palette.danger;
    bool drawn = false;
    for (int y = 0; y < shown.height() && !drawn; ++y)
        for (int x = 0; x < shown.width() && !drawn; ++x) {
            const QColor at = shown.pixelColor(x, y);
            // Allows a total difference of under 30 over the three channels, because smoothed
            // edges blend the colour with the ground.
            drawn = std::abs(at.red() - danger.red()) + std::abs(at.green() - danger.green()) +
                        std::abs(at.blue() - danger.blue()) <
                    30;
        }
    EXPECT_TRUE(drawn) << "no pixel of the warning in the danger colour";

    fault.setReadOnly(false);
    ASSERT_TRUE(dropText(column(*board, Stage::ongoing), payload(*moved)));
    EXPECT_FALSE(StoreHealth::shared().failure().has_value());
    EXPECT_FALSE(marks.showsStoreMark());
    EXPECT_EQ(marks.storeMark()->toolTip(), QString());
    // Once cleared, the marks take no room in the footer.
    EXPECT_EQ(marks.sizeHint().width(), 0);
    // Nothing stays pending after the good save, although the move before it was refused.
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(BoardViewTest, TheStatusLineTellsReadsAndFailedRepositoriesFirst)
{
    makeProject(QStringLiteral("Live"), Stage::building);
    Project* finished = makeProject(QStringLiteral("Finished"), Stage::done);
    // Every repository made here has failed its last read; readAt says whether an earlier one got
    // through, which decides on the "showing what was read" part.
    const auto failingRemote = [&](Project* project, const QString& name, std::optional<QDateTime> readAt) {
        auto* remote =
            context->insert(ModelObject::make<RemoteSource>(QStringLiteral("acme"), name, QString(), Provider::github));
        remote->setLastSyncFailed(true);
        if (readAt)
            remote->setLastSyncedAt(*readAt);
        project->setRemote(remote);
    };
    BoardView* board = makeBoard();
    // Redraws before reading, so each check sees the state just set.
    const auto line = [&] {
        board->rebuild();
        return board->statusLine()->text();
    };

    // A failed repository of a finished project is named too; never read, no "showing" part.
    failingRemote(finished, QStringLiteral("old"), std::nullopt);
    EXPECT_EQ(line(), QStringLiteral("Couldn't read acme/old. Ctrl+R tries again."));
    EXPECT_EQ(board->statusLine()->colour(), board->look().palette.ink2);

    // Clears the first repository, so the next line counts exactly three failures.
    dropRemotes();
    failingRemote(makeProject(QStringLiteral("A"), Stage::idea), QStringLiteral("first"),
                  QDateTime::currentDateTimeUtc().addSecs(-300));
    failingRemote(makeProject(QStringLiteral("B"), Stage::idea), QStringLiteral("second"), std::nullopt);
    failingRemote(makeProject(QStringLiteral("C"), Stage::idea), QStringLiteral("third"), std::nullopt);
    const QString failing = line();
    // Only the end of the line is checked, which leaves open which of the three is named. The 300
    // seconds become "5 minutes ago", although two of the three were never read.
    EXPECT_TRUE(
        failing.contains(QStringLiteral(" and 2 more — showing what was read 5 minutes ago. Ctrl+R tries again.")))
        << failing.toStdString();

    // The read status takes the line over from the three repositories that still fail.
    wide.setReadStatus(QStringLiteral("Read 4 of 5 repositories"));
    EXPECT_EQ(line(), QStringLiteral("Read 4 of 5 repositories"));
    // A read in progress takes over the text in turn, but the colour still follows the status that
    // remains set.
    wide.setIsReading(true);
    EXPECT_EQ(line(), QStringLiteral("Reading GitHub…"));
    EXPECT_EQ(board->statusLine()->colour(), board->look().palette.ink2) << "a read status is set";
    dropRemotes();
    wide.setReadStatus(std::nullopt);
    EXPECT_EQ(line(), QStringLiteral("Reading GitHub…"));
    // With neither a status nor a failure left, the same words are drawn in the dimmer colour.
    EXPECT_EQ(board->statusLine()->colour(), board->look().palette.dim) << "a read alone";
}

} // namespace
