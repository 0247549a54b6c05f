/*
 * Drives the project page: its header, facts row, description field and task board, together with
 * the opener that decides which addresses may leave the app. Most tests build a project in the
 * model, make the page and then change the model or click, checking the widgets found by object
 * name and the place the window state moved to. The page refreshes from the model later, through
 * the event loop, so checks after a change come behind settle() or waitUntil. Destroying the page
 * is part of what is tested, since leaving it saves typed text and clears unseen marks.
 */
#include "project_screen_fixture.h"

#include "model/bench_save.h"
#include "model/distant_past.h"
#include "model/remote_source.h"
#include "model/tavrin_project_ref.h"
#include "model/tavrin_service.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "project/description_saver.h"
#include "project/fact_chip.h"
#include "project/header_icon.h"
#include "project/project_detail_view.h"
#include "project/project_services.h"
#include "screenkit/address_opener.h"
#include "screenkit/back_button.h"
#include "status/watched_services.h"
#include "support/status_feed_stand_in.h"
#include "support/wait_until.h"
#include "tasks/task_board.h"
#include "tasks/task_board_column.h"
#include "tasks/task_board_maker.h"
#include "tasks/task_card.h"
#include "ui/kit_button.h"
#include "ui/link_chips.h"
#include "ui/styled_label.h"

#include <QPlainTextEdit>
#include <QTest>

#include <memory>

namespace {

class ProjectDetailViewTest : public ProjectScreenTest {
protected:
    // The caller owns the page although it sits inside `host`, so a test can leave the page by
    // resetting the pointer. It is sized and shown and its events run before it is returned, so
    // geometry and visibility can be checked at once.
    std::unique_ptr<ProjectDetailView> makePage(Project* project,
                                                ProjectDetailView::Back back = ProjectDetailView::Back::shown)
    {
        auto page = std::make_unique<ProjectDetailView>(state, *context, taskBoardMaker(state, *context, *clock),
                                                        project->id(), back, &host);
        page->resize(host.size());
        host.show();
        page->show();
        QCoreApplication::processEvents();
        return page;
    }

    // Changes the model without saving it. A page already open picks the new remote up at its next
    // refresh.
    RemoteSource* connectRepo(Project* project, const QString& owner = QStringLiteral("harbor"),
                              const QString& repo = QStringLiteral("lights"))
    {
        auto* remote = context->insert(ModelObject::make<RemoteSource>(owner, repo, QString(), Provider::github));
        project->setRemote(remote);
        return remote;
    }

    // A project whose category ties it to a repository.
    Project* linkedProject(const QString& detail = {})
    {
        return makeProject(QStringLiteral("Harbor"), Stage::building,
                           makeCategory(QStringLiteral("Web"), Category::GitHubLinks::yes), detail);
    }

    // Gives null when there is no such child, which the tests use to check that a part was not
    // built at all.
    template <class T> static T* named(const QWidget& page, const QString& name) { return page.findChild<T*>(name); }

    // Lets the page's deferred refresh run.
    static void settle()
    {
        // Several passes, because an event handled in one pass can queue another for the next.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

// The store in a real file, and what a second reader of that file sees.
class DescriptionSavingTest : public ProjectDetailViewTest {
protected:
    void SetUp() override
    {
        // This set-up does not call the base one, so it sizes the host and sets its look itself.
        host.resize(1200, 800);
        LookScope::set(&host, Look{Palette::darkTavrin(), Theme::dark, 1.0});
        path = dir.filePath(QStringLiteral("bench.store"));
        // The old clock was built on the old context, so it goes before that context is replaced,
        // and a new one is made on the new context afterwards.
        clock.reset();
        context = openAt(path);
        ASSERT_NE(context, nullptr);
        clock = std::make_unique<TimeKeeper>(*context, defaults);
        project = linkedProject(QStringLiteral("Notes"));
        // Saved right away, so a second reader finds "Notes" in the file before anything is typed.
        ASSERT_TRUE(saveBench(*context));
    }

    // Opens the bench part on the given file, for the test's own context and for the second reader
    // alike. Returns null when the store cannot be opened.
    static std::unique_ptr<ModelContext> openAt(const QString& file)
    {
        auto opened = ModelContext::open({StoreConfiguration{QStringLiteral("bench"), file, benchSchema()},
                                          StoreConfiguration{QStringLiteral("cache"), QString(), cacheSchema()}});
        return opened ? std::move(*opened) : nullptr;
    }

    // The description as the file holds it now.
    QString storedDetail() const
    {
        // A fresh context per call reads what has been saved and not what the page's context still
        // holds. The two markers in angle brackets tell a store that will not open from one
        // without exactly one project.
        auto reader = openAt(path);
        if (!reader)
            return QStringLiteral("<unreadable>");
        auto projects = reader->fetch<Project>();
        return projects && projects->size() == 1 ? projects->front()->detail() : QStringLiteral("<missing>");
    }

    void typeInto(ProjectDetailView& page, const QString& text)
    {
        QPlainTextEdit* field = page.descriptionField();
        // The field needs the focus for the exit that works by losing it. Moving to the end makes
        // the text an addition: "Notes" becomes "Notes on the lights".
        field->setFocus();
        field->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, text);
    }

    QString path;
    Project* project = nullptr;
};

TEST_F(DescriptionSavingTest, TypingWritesNothingUntilThePauseAndThenOnce)
{
    auto page = makePage(project);
    typeInto(*page, QStringLiteral(" on the lights"));
    // Straight after the keys nothing has reached the file or the model.
    EXPECT_EQ(storedDetail(), QStringLiteral("Notes"));
    EXPECT_EQ(project->detail(), QStringLiteral("Notes"));
    // Each poll opens the file anew, so this ends when the pause is over and the save has reached
    // the disk.
    ASSERT_TRUE(waitUntil([&] { return storedDetail() == QStringLiteral("Notes on the lights"); }));
    EXPECT_FALSE(page->descriptionSaver().pending());
    EXPECT_EQ(page->descriptionField()->toPlainText(), QStringLiteral("Notes on the lights"));
}

TEST_F(DescriptionSavingTest, LeavingTheFieldThePageOrTheAppKeepsWhatWasTyped)
{
    // Each exit has to write before it returns, since nothing is waited for between leaving and
    // reading the file. The page is passed as a reference to its pointer so that one of the exits
    // can destroy it.
    const struct {
        const char* exit;
        std::function<void(std::unique_ptr<ProjectDetailView>&)> leave;
    } exits[] = {
        {"quit", [](auto& page) { page->flushPendingEdits(); }},
        {"focus", [](auto& page) { page->descriptionField()->clearFocus(); }},
        {"page", [](auto& page) { page.reset(); }},
    };
    for (const auto& exit : exits) {
        auto page = makePage(project);
        // The rounds build on each other: the stored text goes from "Notes" to "Notes!", "Notes!!"
        // and "Notes!!!".
        const QString before = project->detail();
        typeInto(*page, QStringLiteral("!"));
        // Shows that the text had not been saved by the pause already, so the next check is down
        // to the exit.
        EXPECT_EQ(storedDetail(), before) << exit.exit;
        exit.leave(page);
        EXPECT_EQ(storedDetail(), before + QStringLiteral("!")) << exit.exit;
    }
}

TEST_F(DescriptionSavingTest, AProjectDeletedWhileTypingIsLeftAlone)
{
    auto page = makePage(project);
    typeInto(*page, QStringLiteral("!"));
    // The edit is still waiting when its project goes. The flush must neither touch the deleted
    // object nor bring it back, and `project` must not be used from here on.
    context->remove(project);
    ASSERT_TRUE(saveBench(*context));
    page->flushPendingEdits();
    EXPECT_EQ(storedDetail(), QStringLiteral("<missing>"));
}

TEST_F(ProjectDetailViewTest, TheBackLinkNamesTheViewAndLeavesForThePlanningSection)
{
    Project* project = linkedProject();
    state.place().setBenchView(BenchView::list);
    state.place().setBenchSection(BenchSection::planning);
    state.place().setOpenProjectID(project->id());
    // Set so the test can see that going back also ends the editing of this project.
    state.modals().setEditingProjectID(project->id());
    auto page = makePage(project);
    auto* back = page->findChild<BackButton*>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->toolTip(), QStringLiteral("Back to the list"));
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_FALSE(state.place().openProjectID());
    EXPECT_FALSE(state.modals().editingProjectID());
    // Leaving closes the project but keeps the section, so the user returns to planning and not to
    // a default section.
    EXPECT_EQ(state.place().benchSection(), BenchSection::planning);

    auto peekPage = makePage(project, ProjectDetailView::Back::hidden);
    EXPECT_EQ(peekPage->findChild<BackButton*>(), nullptr);
}

TEST_F(ProjectDetailViewTest, TheProjectsTaskBoardTakesThePageBelowTheHeader)
{
    Project* project = linkedProject();
    makeTask(project, QStringLiteral("Wire the lamps"), TaskColumn::todo);
    makeTask(project, QStringLiteral("Paint the hull"), TaskColumn::done);
    // A task of another project, which must not show up on this board.
    makeTask(makeProject(QStringLiteral("Lantern")), QStringLiteral("Not this one"), TaskColumn::todo);
    auto page = makePage(project);
    auto* board = page->findChild<TaskBoard*>();
    ASSERT_NE(board, nullptr);
    QStringList shown;
    for (TaskBoardColumn* column : board->columns())
        for (TaskCard* card : column->cards())
            shown.append(rawText(column->column()) + QStringLiteral(": ") + card->titleText());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("todo: Wire the lamps"), QStringLiteral("done: Paint the hull")}));

    // Both positions are taken in the coordinates of the board's parent; comparing them without
    // mapTo() would mix two systems. The board starts below the description and fills the parent's
    // width down to its bottom edge.
    const QRect area = board->geometry();
    const QWidget* description = page->descriptionField();
    EXPECT_GT(area.top(), description->mapTo(board->parentWidget(), QPoint(0, description->height())).y());
    EXPECT_EQ(area.bottom(), board->parentWidget()->rect().bottom());
    EXPECT_EQ(area.width(), board->parentWidget()->width());
}

TEST_F(ProjectDetailViewTest, LeavingClearsUnseenMarksWithOneSaveAndLeavingAgainWritesNothing)
{
    Project* project = linkedProject();
    project->setIsUnseen(true);
    ProjectTask* task = makeTask(project, QStringLiteral("Wire it"), TaskColumn::todo);
    task->setIsUnseen(true);
    // Saved first, so that hasChanges() further down speaks only of what leaving the page did.
    ASSERT_TRUE(saveBench(*context));
    // Made and destroyed at once: opening and leaving is the whole action under test.
    makePage(project).reset();
    EXPECT_FALSE(project->isUnseen());
    EXPECT_FALSE(task->isUnseen());
    EXPECT_FALSE(context->hasChanges());

    // The rename serves as a marker. A save on leaving would write it along with everything else
    // and leave hasChanges() false.
    project->setName(QStringLiteral("Harbour"));
    makePage(project).reset();
    // Nothing was unseen, so the rename is still waiting for a save.
    EXPECT_TRUE(context->hasChanges());
}

TEST_F(ProjectDetailViewTest, TheFactsRowFollowsTheCategoryAndTheRepository)
{
    // This category has no repository links, so the row stays hidden and the pill is not created.
    Project* plain = makeProject(QStringLiteral("Plain"), Stage::idea, makeCategory(QStringLiteral("Home")));
    auto plainPage = makePage(plain);
    EXPECT_FALSE(named<QWidget>(*plainPage, QStringLiteral("factsRow"))->isVisible());
    EXPECT_EQ(named<QWidget>(*plainPage, QStringLiteral("noRepoPill")), nullptr);

    Project* project = linkedProject();
    auto page = makePage(project);
    EXPECT_TRUE(named<QWidget>(*page, QStringLiteral("factsRow"))->isVisible());
    ASSERT_NE(named<QWidget>(*page, QStringLiteral("noRepoPill")), nullptr);
    QTest::mouseClick(named<QWidget>(*page, QStringLiteral("connectRepo")), Qt::LeftButton);
    EXPECT_EQ(state.modals().repoPickerProjectID(), project->id());

    RemoteSource* remote = connectRepo(project);
    // The page learns of the new remote through its deferred refresh, so the pill appears a little
    // later.
    ASSERT_TRUE(waitUntil([&] { return named<FactChip>(*page, QStringLiteral("repoPill")) != nullptr; }));
    EXPECT_EQ(named<FactChip>(*page, QStringLiteral("repoPill"))->text(), QStringLiteral("harbor/lights"));
    EXPECT_EQ(named<QWidget>(*page, QStringLiteral("defaultBranch")), nullptr);

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The limit for a fresh read is an hour: 3590 seconds gets no cached mark and 3700 does, with
    // enough room on both sides for a slow run. A failed last read also sets the mark, however
    // recent, but a remote that has never been read gets none. An unknown check state such as
    // "bogus" shows no dot, and without a branch name there is neither branch nor dot.
    const struct {
        const char* name;
        QString branch;
        std::optional<QString> checks;
        QDateTime read;
        bool failed;
        bool branchShown;
        const char* dotHelp;
        bool cached;
    } cases[] = {
        {"never read, failed", "main", "failed", distantPast(), true, true, "Checks failing at 0123456", false},
        {"read an hour ago", "main", "bogus", now.addSecs(-3590), false, true, nullptr, false},
        {"read over an hour ago", "main", "waiting", now.addSecs(-3700), false, true, "Checks queued at 0123456", true},
        {"last read failed", "", "passed", now.addSecs(-10), true, false, nullptr, true},
    };
    for (const auto& row : cases) {
        // The rows share one page and one remote, so every field is set again each time; a value
        // left out would carry over from the row before.
        remote->setCachedDefaultBranch(row.branch);
        // The tooltip shortens this to its first seven characters, 0123456.
        remote->setCachedDefaultBranchOid(QStringLiteral("0123456789"));
        remote->setCachedDefaultBranchChecksRaw(row.checks);
        remote->setLastSyncedAt(row.read);
        remote->setLastSyncFailed(row.failed);
        settle();
        EXPECT_EQ(named<QWidget>(*page, QStringLiteral("defaultBranch")) != nullptr, row.branchShown) << row.name;
        auto* dot = named<QWidget>(*page, QStringLiteral("branchChecks"));
        // A missing dot is compared as an empty tooltip, so a row without help text expects no dot
        // or one without a tip.
        EXPECT_EQ(dot ? dot->toolTip() : QString(), QString::fromUtf8(row.dotHelp ? row.dotHelp : "")) << row.name;
        EXPECT_EQ(named<QWidget>(*page, QStringLiteral("cachedMark")) != nullptr, row.cached) << row.name;
    }
}

TEST_F(ProjectDetailViewTest, PlatformsComeFromTheInventoryEntryOfTheRepository)
{
    Project* project = linkedProject();
    // The remote is Harbor/Lights and the inventory entry says GITHUB:harbor/lights, so the two
    // must match regardless of case. The name of that entry, "lights", is then what the services
    // are looked up by.
    connectRepo(project, QStringLiteral("Harbor"), QStringLiteral("Lights"));
    context->insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), QStringLiteral("other"),
                                                        QStringLiteral("github:someone/else")));
    context->insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), QStringLiteral("lights"),
                                                        QStringLiteral("GITHUB:harbor/lights")));
    const auto service = [this](const char* id, int order, QStringList projects) {
        auto* made = context->insert(ModelObject::make<TavrinService>(QUuid::createUuid(), QString::fromLatin1(id)));
        made->setSortOrder(order);
        made->setProjects(std::move(projects));
    };
    service("vercel", 2, {QStringLiteral("lights")});
    service("fly", 1, {QStringLiteral("lights"), QStringLiteral("other")});
    service("render", 2, {QStringLiteral("lights")});
    // The lookup by project name does respect case: "Lights" is not "lights", so heroku is left
    // out despite having the lowest sort order.
    service("heroku", 0, {QStringLiteral("Lights")});

    QStringList ids;
    for (const TavrinService* found : projectServices(*project, *context))
        ids.append(found->serviceID());
    // Sorted by sort order: fly with 1 comes first. vercel and render tie at 2 and appear in the
    // order they were inserted.
    EXPECT_EQ(ids, (QStringList{"fly", "vercel", "render"}));

    auto page = makePage(project);
    const auto chips = [&page] { return page->findChildren<FactChip*>(QStringLiteral("serviceChip")); };
    ASSERT_EQ(chips().size(), 3);
    EXPECT_EQ(chips().front()->toolTip(), QStringLiteral("fly: not checked yet"));
    // Before the first check a chip uses the dim colour, which is not the same state as a check
    // that ended in "unknown".
    EXPECT_EQ(chips().front()->dotColour(), Palette::darkTavrin().dim);

    // Once the watch has read the feeds, each chip shows its platform's health.
    StatusFeedStandIn feeds({QStringLiteral("vercel"), QStringLiteral("render"), QStringLiteral("heroku")});
    feeds.pointAt(defaults);
    feeds.answer(QStringLiteral("vercel"),
                 StatusFeedStandIn::Answer::json(200, StatusFeedStandIn::summary("minor", "Slow builds")));
    wide.serviceWatch().setWatched(watchedServices(*context));
    // The end of the check is not enough, because the chips are refreshed after it. The size is
    // tested before at(1), which must not be called on a shorter list.
    ASSERT_TRUE(waitUntil([&] {
        return !wide.serviceWatch().isChecking() && chips().size() == 3 &&
               chips().at(1)->dotColour() == color(ServiceIndicator::minor);
    }));
    struct Case {
        QString tip;
        QColor dot;
    };
    // After the check the tips use display names such as "Vercel". fly has no known feed and keeps
    // its plain id.
    const QList<Case> cases{
        {QStringLiteral("fly: unknown — No status feed known for this one."), color(ServiceIndicator::unknown)},
        {QStringLiteral("Vercel: minor issue — Slow builds"), color(ServiceIndicator::minor)},
        {QStringLiteral("Render: operational — All Systems Operational"), color(ServiceIndicator::ok)},
    };
    for (qsizetype index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(cases[index].tip.toStdString());
        EXPECT_EQ(chips().at(index)->toolTip(), cases[index].tip);
        EXPECT_EQ(chips().at(index)->dotColour(), cases[index].dot);
    }
    EXPECT_EQ(chips().at(1)->text(), QStringLiteral("Vercel"));
    QTest::mouseClick(chips().front(), Qt::LeftButton);
    EXPECT_EQ(state.place().benchSection(), BenchSection::dashboard);
    EXPECT_EQ(state.place().tavrinTab(), TavrinTab::services);
}

TEST_F(ProjectDetailViewTest, FiguresCountLoggedTimeFromAMinuteAndLiveTasksOnly)
{
    Project* project = linkedProject();
    makeTask(project, QStringLiteral("Done"), TaskColumn::done);
    makeTask(project, QStringLiteral("Open"), TaskColumn::doing);
    // A removed task counts neither as done nor towards the total, which leaves 1 of 2.
    context->remove(makeTask(project, QStringLiteral("Gone"), TaskColumn::done));
    auto* entry = context->insert(ModelObject::make<TimeEntry>(project, QString(), QDateTime::currentDateTimeUtc()));
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // 59 seconds is under a minute, so the page builds no hours figure at all rather than showing
    // 0:00.
    auto* session = context->insert(ModelObject::make<TimeSession>(start, start.addSecs(59)));
    session->setEntry(entry);
    auto page = makePage(project);
    EXPECT_EQ(named<StyledLabel>(*page, QStringLiteral("tasksValue"))->text(), QStringLiteral("1/2"));
    EXPECT_EQ(named<QWidget>(*page, QStringLiteral("hours")), nullptr);

    // 3725 seconds is 1 hour, 2 minutes and 5 seconds; the figure drops the seconds and reads
    // 1:02.
    session->setEnd(start.addSecs(3725));
    ASSERT_TRUE(waitUntil([&] { return named<StyledLabel>(*page, QStringLiteral("hoursValue")) != nullptr; }));
    EXPECT_EQ(named<StyledLabel>(*page, QStringLiteral("hoursValue"))->text(), QStringLiteral("1:02"));
}

TEST_F(ProjectDetailViewTest, TheStackIconCountsWhatIsBehindInTheColourOfItsWorstNews)
{
    Project* project = linkedProject();
    RemoteSource* remote = connectRepo(project);
    auto page = makePage(project);
    // Without rollups there is nothing to say about the stack, so its icon is missing, while the
    // code icon is there from the start.
    EXPECT_EQ(named<HeaderIcon>(*page, QStringLiteral("stackIcon")), nullptr);
    ASSERT_NE(named<HeaderIcon>(*page, QStringLiteral("codeIcon")), nullptr);
    EXPECT_EQ(named<HeaderIcon>(*page, QStringLiteral("codeIcon"))->toolTip(),
              QStringLiteral("Open in Code — this project's checkout on this computer"));

    // The count adds up the versions behind: 1 major and 1 minor give 2, and 3 patches give 3. The
    // ready, blocked and pending numbers go into the tooltip and not the count. With everything
    // current there is no count.
    const struct {
        ProjectRollup rollup;
        std::optional<qint64> count;
        QColor hue;
        const char* help;
    } cases[] = {
        {{.major = 1, .minor = 1, .ready = 1, .blocked = 1},
         2,
         QColor(227, 22, 22),
         "Open in Stack — 1 ready, 1 blocked"},
        {{.minor = 2, .ready = 2}, 2, QColor(0, 219, 73), "Open in Stack — 2 ready"},
        {{.patch = 3, .pending = 1}, 3, QColor(88, 141, 141), "Open in Stack — 3 to check, 1 checking"},
        {{.current = 4}, std::nullopt, QColor(0, 219, 73), "Open in Stack — everything current"},
    };
    for (const auto& row : cases) {
        // The rollup is filed under the remote's key, which is how the page finds the one for its
        // project.
        page->setRollups({{remote->key(), row.rollup}});
        settle();
        auto* stack = named<HeaderIcon>(*page, QStringLiteral("stackIcon"));
        ASSERT_NE(stack, nullptr) << row.help;
        EXPECT_EQ(stack->count(), row.count) << row.help;
        // The hue is compared only when there is a count for it to colour.
        if (row.count) {
            EXPECT_EQ(stack->countHue(), row.hue) << row.help;
        }
        EXPECT_EQ(stack->toolTip(), QString::fromUtf8(row.help));
    }
    state.place().setOpenProjectID(project->id());
    // The icon leads out of the project to the projects tab of the dashboard, so the open project
    // is cleared as well.
    QTest::mouseClick(named<HeaderIcon>(*page, QStringLiteral("stackIcon")), Qt::LeftButton);
    EXPECT_FALSE(state.place().openProjectID());
    EXPECT_EQ(state.place().benchSection(), BenchSection::dashboard);
    EXPECT_EQ(state.place().tavrinTab(), TavrinTab::projects);
}

TEST(AddressOpenerTest, OnlyWebAddressesOpenStraightAwayAndFilesNever)
{
    using Decision = AddressOpener::Decision;
    // An http or https address with a host opens directly, and the scheme's case does not matter.
    // Other schemes such as mailto and ssh need a yes first. Files, bare paths, words without a
    // scheme and web addresses without a host are refused.
    const struct {
        const char* address;
        Decision decision;
    } cases[] = {
        {"https://example.com/page", Decision::open},
        {"HTTP://example.com", Decision::open},
        {"mailto:someone@example.com", Decision::ask},
        {"ssh://git@example.com/repo", Decision::ask},
        {"file:///usr/bin/xterm", Decision::refuse},
        {"/usr/bin/xterm", Decision::refuse},
        {"xterm", Decision::refuse},
        {"https:///no-host", Decision::refuse},
    };
    for (const auto& row : cases)
        EXPECT_EQ(AddressOpener::decide(QUrl(QString::fromLatin1(row.address))), row.decision) << row.address;

    QList<QUrl> launched;
    QList<QUrl> asked;
    bool answer = false;
    // The first callback launches and the second asks. `answer` is captured by reference, so
    // changing it below changes the reply of the same opener.
    const AddressOpener opener([&launched](const QUrl& url) { launched.append(url); },
                               [&asked, &answer](const QUrl& url) {
                                   asked.append(url);
                                   return answer;
                               });
    // Refused without a question: `asked` ends at 2, one for each mailto call, so neither the file
    // nor the web address got there.
    EXPECT_FALSE(opener.open(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(opener.open(QUrl(QStringLiteral("mailto:a@b.c"))));
    answer = true;
    EXPECT_TRUE(opener.open(QUrl(QStringLiteral("mailto:a@b.c"))));
    EXPECT_TRUE(opener.open(QUrl(QStringLiteral("https://example.com"))));
    EXPECT_EQ(asked.size(), 2);
    // The mailto address appears once, from the call that was answered with yes.
    EXPECT_EQ(launched,
              (QList<QUrl>{QUrl(QStringLiteral("mailto:a@b.c")), QUrl(QStringLiteral("https://example.com"))}));
}

// A description's web link opens in the window's own browser.
TEST_F(ProjectDetailViewTest, DescriptionLinksOpenInTheWindowsBrowser)
{
    // The text holds a web link and a file link, and only the web link may become a chip.
    Project* project = linkedProject(QStringLiteral("Docs at https://docs.example.com/start and file:///etc/passwd"));
    auto page = makePage(project);
    auto* chips = page->findChild<LinkChips*>();
    ASSERT_NE(chips, nullptr);
    EXPECT_EQ(chips->urls(), (QList<QUrl>{QUrl(QStringLiteral("https://docs.example.com/start"))}));
    auto* chip = chips->findChild<KitButton*>();
    ASSERT_NE(chip, nullptr);
    QTest::mouseClick(chip, Qt::LeftButton);
    // The click sets the page in the window's state, which is what its own browser shows.
    EXPECT_EQ(state.looks().webPage(), QUrl(QStringLiteral("https://docs.example.com/start")));
}

} // namespace
