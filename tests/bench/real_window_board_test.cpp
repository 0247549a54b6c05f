// A project card is dragged to another column of the real window's board; the
// store holds the new stage, and still does after the app quits and starts
// again. A task an agent adds reaches its card on the board that shows. File ▸
// New Project's keys open the project modal, and what is typed into it is
// saved.

#include "real_window.h"

#include "app/agent_api_call.h"

#include "board/board_column.h"
#include "board/board_view.h"
#include "board/project_card.h"
#include "model/demo_bench.h"
#include "support/compact_json.h"

using namespace Qt::StringLiterals;

namespace {

// The twin's board over the same demo bench as the real window's, so that it
// stands as the real one does; none when it could not be seeded.
BoardView* seededBoard(TwinWindow& twin)
{
    QTemporaryDir seedDir;
    Defaults seedDefaults(seedDir.filePath(u"settings.ini"_s));
    auto categories = SeedData::categoriesByName(twin.context());
    if (!categories ||
        !SeedData::seedIfNeeded(twin.context(), seedDefaults, *categories, QDateTime::currentDateTimeUtc()))
        return nullptr;
    twin.header();
    auto* board = twin.root().findChild<BoardView*>();
    if (board)
        board->rebuild();
    QCoreApplication::processEvents();
    return board;
}

// The first of `columns` that holds a card.
QList<BoardColumn*>::const_iterator firstFilled(const QList<BoardColumn*>& columns)
{
    return std::ranges::find_if(columns, [](const BoardColumn* c) { return !c->cards().isEmpty(); });
}

TEST_F(RealWindow, ACardDraggedToAnotherColumnKeepsItsNewStageAcrossARestart)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    TwinWindow twin;
    BoardView* board = seededBoard(twin);
    ASSERT_NE(board, nullptr);

    // The first card of the first column that has one, dropped below the last
    // card of the next column.
    const QList<BoardColumn*> columns = board->columns();
    const auto from = firstFilled(columns);
    ASSERT_NE(from, columns.end());
    BoardColumn* to = columns[(std::distance(columns.begin(), from) + 1) % columns.size()];
    ProjectCard* card = (*from)->cards().first();
    const QString name = card->nameText();
    const QPoint grab = twin.centre(card);
    const QPoint place = to->mapTo(&twin.root(), QPoint(to->width() / 2, to->height() - 30));
    const QString target = rawText(to->stage());

    const QString stageQuery =
        u"select stage from Project where name = '"_s + QString(name).replace(u'\'', u"''"_s) + u"'"_s;
    ASSERT_EQ(store(stageQuery).value_or(QByteArray()).trimmed(), rawText((*from)->stage()).toUtf8());
    ASSERT_NO_FATAL_FAILURE(drag(grab, place));
    EXPECT_TRUE(waitUntil([&] { return store(stageQuery).value_or(QByteArray()).trimmed() == target.toUtf8(); }))
        << name.toStdString() << " did not move to " << target.toStdString();

    // Quit, start again: the move was saved, not only shown.
    m_app->terminate();
    ASSERT_TRUE(m_app->waitForFinished(30'000));
    m_window.clear();
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_EQ(store(stageQuery).value_or(QByteArray()).trimmed(), target.toUtf8());
}

// The board keeps what it read of each project from one showing to the next;
// a task added from outside, as an agent adds one, still reaches its card
// while the board shows.
TEST_F(RealWindow, ATaskAnAgentAddsWhileTheBoardShowsReachesItsCard)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    const std::optional<AgentEndpoint> endpoint = waitForEndpoint(*m_app);
    ASSERT_TRUE(endpoint) << "the app published no endpoint";
    TwinWindow twin;
    BoardView* board = seededBoard(twin);
    ASSERT_NE(board, nullptr);
    const QList<BoardColumn*> columns = board->columns();
    const auto column = firstFilled(columns);
    ASSERT_NE(column, columns.end());
    const ProjectCard* card = (*column)->cards().first();
    const QRect place(card->mapTo(&twin.root(), QPoint()), card->size());
    const QImage before = stillScreen().copy(place);

    const auto added = agentCall(*endpoint, "POST", "/v1/tasks",
                                 compactJson({{"project", card->nameText()}, {"title", u"Oil the base"_s}}));
    ASSERT_TRUE(added);
    ASSERT_LT(added->status, 300) << added->body.constData();
    EXPECT_TRUE(waitUntil([&] { return screen().copy(place) != before; }))
        << card->nameText().toStdString() << "'s card did not change";
}

TEST_F(RealWindow, NewProjectsKeysOpenTheModalAndReturnSavesTheTypedName)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    const QString count = u"select count(*) from Project where name = 'Oak stool' and stage = 'idea'"_s;
    ASSERT_EQ(store(count).value_or(QByteArray()).trimmed(), "0");
    // The name field has the keyboard on opening.
    ASSERT_NO_FATAL_FAILURE(typeIntoWhatOpens(u"ctrl+shift+n"_s, u"  Oak stool  "_s));
    EXPECT_TRUE(waitUntil([&] { return store(count).value_or(QByteArray()).trimmed() == "1"; }))
        << "the typed project was not saved";
}

// On a project's page a new item is a task of that project: Ctrl+N opens the
// task modal, whose title field has the keyboard at once, and Return adds what
// was typed; Escape closes the modal again without a click.
TEST_F(RealWindow, CtrlNOnAProjectPageOpensANewTaskThatTakesTheTypedTitle)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    openFirstProjectPage();
    ASSERT_FALSE(HasFailure());
    const QString count = u"select count(*) from ProjectTask where title = 'Sand the rim'"_s;
    ASSERT_EQ(store(count).value_or(QByteArray()).trimmed(), "0");
    ASSERT_NO_FATAL_FAILURE(typeIntoWhatOpens(u"ctrl+n"_s, u"Sand the rim"_s));
    EXPECT_TRUE(waitUntil([&] { return store(count).value_or(QByteArray()).trimmed() == "1"; }))
        << "the typed task was not added";

    const QImage page = stillScreen();
    ASSERT_TRUE(xdotool({u"key"_s, u"--window"_s, m_window, u"ctrl+n"_s}));
    ASSERT_TRUE(waitUntil([&] { return screen() != page; })) << "Ctrl+N opened nothing";
    ASSERT_TRUE(xdotool({u"key"_s, u"--window"_s, m_window, u"Escape"_s}));
    EXPECT_TRUE(waitUntil([&] { return screen() == page; })) << "Escape left the modal up";
}

} // namespace
