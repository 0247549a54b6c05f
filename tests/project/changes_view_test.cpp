/*
 * Drives the changes page as a user would and checks its rows, its texts, the requests it sends
 * and the window state it changes. Open rows come from the model context, which the page refreshes
 * from the repository when shown; finished rows are read from the forge when their tab is chosen.
 * Answers arrive through the event loop, so tests choose a tab and then wait for the rows or text
 * they expect. A last test checks the wording of the rows without a page.
 */
#include "changes_fixture.h"

#include "forge/forge_auth.h"
#include "platform/calendar.h"
#include "project/change_row_text.h"
#include "project/closed_change_row.h"
#include "project/open_change_row.h"
#include "screenkit/back_button.h"
#include "screenkit/ci_dot.h"
#include "support/wait_until.h"
#include "ui/accent_button.h"
#include "ui/segment_track.h"
#include "ui/styled_label.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Row 0 is merged and dated, row 1 is closed with no date at all. Tests rely on this order when
// they pick a finished row by its index.
const QByteArray twoFinished = R"({"data":{"repository":{"pullRequests":{"nodes":[
    {"number":4,"id":"P4","title":"Merged work","merged":true,"mergedAt":"2026-03-01T12:00:00Z","closedAt":"2026-03-01T12:00:00Z","headRefOid":"abcdef123456","headRefName":"y","baseRefName":"main"},
    {"number":3,"id":"P3","title":"Dropped idea","merged":false,"mergedAt":null,"closedAt":null,"headRefOid":"h3","headRefName":"x","baseRefName":"main"}]}}}})";
const QByteArray noneFinished = R"({"data":{"repository":{"pullRequests":{"nodes":[]}}}})";

class ChangesViewTest : public ChangesFixture {
protected:
    // Searches the whole widget tree and lists siblings in the order they were added, which the
    // tests take as the order of the rows.
    template <class T> static QList<T*> rows(const ChangesView& view) { return view.findChildren<T*>(); }

    // A missing label gives an empty text, so a comparison fails with a readable message instead
    // of a crash. An absent label and an empty one therefore look the same here.
    static QString text(const QWidget& row, const QString& name)
    {
        const auto* label = row.findChild<StyledLabel*>(name);
        return label ? label->text() : QString();
    }

    static QString statusText(const ChangesView& view) { return text(view, u"changesStatusText"_s); }

    // Emits the signal of a clicked segment, where 0 is the open tab and 1 the finished one.
    // Settling lets the page redraw but does not wait for a forge answer; tests that need one use
    // waitUntil.
    static void chooseTab(ChangesView& view, int index)
    {
        auto* tabs = view.findChild<SegmentTrack*>(u"changesTabs"_s);
        Q_EMIT tabs->segmentClicked(index);
        settle();
    }

    qsizetype closedReads() const
    {
        return std::ranges::count_if(forges->github.documents(),
                                     [](const QString& document) { return document.contains(u"ClosedPullRequests"_s); });
    }
};

} // namespace

TEST_F(ChangesViewTest, OpenChangesShowOldestFirstWithTheirReadMarksAndChecks)
{
    Project* site = linkedProject(u"Site"_s);
    // The requests are inserted as N2, N1, N3 but dated a day apart as N1, N2, N3, so the expected
    // order can come from the dates and not from the insertion.
    const QDateTime day(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    cachedRequest(site, u"N2"_s, 12, u"Second"_s, day.addDays(1));
    PullRequestCache* first = cachedRequest(site, u"N1"_s, 11, u"First"_s, day);
    first->setChecksRaw(u"passed"_s);
    PullRequestCache* third = cachedRequest(site, u"N3"_s, 13, u"Third"_s, day.addDays(2));
    third->setChecksRaw(u"bogus"_s);
    // Read in full at its head; a record at another head reads as unread.
    record(site, u"N1"_s, u"head-N1"_s, {u"a"_s, u"b"_s});
    // This record lists two files but at another head than head-N3, so it must not mark the
    // request as read.
    record(site, u"N3"_s, u"elsewhere"_s, {u"a"_s, u"b"_s});

    const auto view = makeView(site);
    const QList<OpenChangeRow*> open = rows<OpenChangeRow>(*view);
    ASSERT_EQ(open.size(), 3);
    EXPECT_EQ(text(*open[0], u"changeTitle"_s), u"First"_s);
    EXPECT_EQ(text(*open[1], u"changeTitle"_s), u"Second"_s);
    EXPECT_EQ(text(*open[2], u"changeTitle"_s), u"Third"_s);
    EXPECT_EQ(text(*open[0], u"readMark"_s), u"READ"_s);
    EXPECT_EQ(text(*open[1], u"readMark"_s), u"UNREAD"_s);
    EXPECT_EQ(text(*open[2], u"readMark"_s), u"UNREAD"_s);
    EXPECT_EQ(text(*open[0], u"changeChecks"_s), u"checks passing"_s);
    EXPECT_EQ(open[0]->findChildren<CIDot*>().size(), 1);
    EXPECT_TRUE(open[2]->findChildren<CIDot*>().isEmpty()) << "a text that names no check state shows no checks";
    EXPECT_TRUE(text(*open[1], u"changeBranches"_s).startsWith(u"feature/N2 \u2192 main \u00B7 "_s));
    // Two of three are left to read: N2 has no record and N3 has one at another head. The tab's
    // badge still counts all three.
    EXPECT_EQ(text(*view, u"stillToRead"_s), u"2"_s);
    const auto* tabs = view->findChild<SegmentTrack*>(u"changesTabs"_s);
    EXPECT_EQ(tabs->segments().at(0).badge, u"3"_s);
    EXPECT_EQ(tabs->selectedIndex(), 0);
}

TEST_F(ChangesViewTest, TheTitleButtonAndNumbersFollowTheProvider)
{
    const struct {
        const char* providerRaw;
        QString title;
        QString button;
        QString number;
    } cases[] = {
        {"github", u"Pull Requests"_s, u"Open PR"_s, u"#7"_s},
        {"gitlab", u"Merge Requests"_s, u"Open MR"_s, u"!7"_s},
        {nullptr, u"Pull Requests"_s, u"Open PR"_s, u"#7"_s},
    };
    for (const auto& c : cases) {
        // The row with no provider gets a project without a remote, which is expected to use the
        // same words and number sign as GitHub.
        Project* project = c.providerRaw ? linkedProject(u"Repo"_s, QString::fromLatin1(c.providerRaw))
                                         : makeProject(u"Loose"_s);
        // A null pointer turns into an empty text here, so the node ids are Ngithub, Ngitlab and
        // plain N.
        cachedRequest(project, u"N"_s + QString::fromLatin1(c.providerRaw), 7, u"T"_s,
                      QDateTime::currentDateTimeUtc());
        const auto view = makeView(project);
        SCOPED_TRACE(c.providerRaw ? c.providerRaw : "none");
        EXPECT_EQ(text(*view, u"changesTitle"_s), c.title);
        EXPECT_EQ(view->findChild<AccentButton*>(u"openChange"_s)->title(), c.button);
        ASSERT_EQ(rows<OpenChangeRow>(*view).size(), 1);
        // Takes the first label found in the row as the number, so this check depends on the order
        // in which the row adds its labels.
        EXPECT_EQ(rows<OpenChangeRow>(*view)[0]->findChildren<StyledLabel*>().first()->text(), c.number);
    }
}

TEST_F(ChangesViewTest, ShowingThePageReadsTheRepositoryAndTheFinishedTabReadsTheForgeOnce)
{
    forges->signIn(u"t-gh"_s, u"octo"_s);
    // Owner and name must match the acme/site that linkedProject derives from "Site", or the
    // page's read would find no such repository.
    forges->github.addRepository({u"acme"_s, u"site"_s, {u"octo"_s}, false, u"2026-03-01T10:00:00Z"_s, 2});
    forges->github.answerOperation(u"ClosedPullRequests"_s, twoFinished);
    Project* site = linkedProject(u"Site"_s);
    // Same node id and head as the merged row in twoFinished, with three files: this is what gives
    // "read 3 files at abcdef1" below, where the head is cut to seven characters.
    record(site, u"P4"_s, u"abcdef123456"_s, {u"a"_s, u"b"_s, u"c"_s});

    const auto view = makeView(site);
    // Nothing was cached beforehand, so the page starts empty and the two rows awaited next must
    // come from its own read.
    EXPECT_EQ(statusText(*view), u"Nothing open. The button in the header will start one."_s);
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return rows<OpenChangeRow>(*view).size() == 2;
    })) << "the page reads its repository into the store when shown";
    EXPECT_EQ(closedReads(), 0) << "the finished changes wait for their tab";

    chooseTab(*view, 1);
    EXPECT_EQ(statusText(*view), u"Reading the history\u2026"_s);
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return rows<ClosedChangeRow>(*view).size() == 2;
    }));
    const QList<ClosedChangeRow*> closed = rows<ClosedChangeRow>(*view);
    EXPECT_EQ(text(*closed[0], u"changeTitle"_s), u"Merged work"_s);
    EXPECT_EQ(text(*closed[0], u"changeOutcome"_s), u"MERGED"_s);
    // Compares just the end of the line; the wording of the date is checked in the ChangeRowText
    // test.
    EXPECT_TRUE(text(*closed[0], u"changeStatus"_s).endsWith(u" \u00B7 read 3 files at abcdef1"_s))
        << qPrintable(text(*closed[0], u"changeStatus"_s));
    EXPECT_EQ(text(*closed[1], u"changeStatus"_s), u"Closed \u00B7 not read here"_s);
    EXPECT_EQ(text(*closed[1], u"changeOutcome"_s), u"CLOSED"_s);
    EXPECT_EQ(closed[1]->toolTip(), u"Read what went in"_s);

    // Leaving the tab and coming back must show the rows already held, without a second request.
    chooseTab(*view, 0);
    chooseTab(*view, 1);
    EXPECT_EQ(rows<ClosedChangeRow>(*view).size(), 2);
    EXPECT_EQ(closedReads(), 1) << "finished changes are read once per page";
}

TEST_F(ChangesViewTest, AFailedReadStaysAndAnEmptyAnswerIsReadAgain)
{
    forges->signIn(u"t-gh"_s, u"octo"_s);
    // A project without a remote has nothing to ask, so the tab explains this and sends no
    // request.
    Project* loose = makeProject(u"Loose"_s);
    const auto unlinked = makeView(loose);
    chooseTab(*unlinked, 1);
    EXPECT_EQ(statusText(*unlinked), u"No repo attached to this project"_s);
    EXPECT_EQ(closedReads(), 0);

    Project* site = linkedProject(u"Site"_s);
    forges->github.answerOperation(u"ClosedPullRequests"_s, noneFinished);
    const auto empty = makeView(site);
    chooseTab(*empty, 1);
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return statusText(*empty) == u"Nothing finished yet."_s;
    }));
    chooseTab(*empty, 0);
    chooseTab(*empty, 1);
    // The first visit sent one request and the return to the tab sends the second: an empty answer
    // is not kept as rows are.
    ASSERT_TRUE(waitUntil([&] { return closedReads() == 2; })) << "an empty answer is asked for again";

    forges->github.answerOperation(u"ClosedPullRequests"_s, R"({"errors":[{"message":"Something went wrong"}]})");
    // A new page, since what was read or failed belongs to the page's own state.
    const auto failing = makeView(site);
    chooseTab(*failing, 1);
    ASSERT_TRUE(waitUntil([&] {
        settle();
        // Waits for the reading text to go away, without assuming how the failure is worded.
        return statusText(*failing) != u"Reading the history\u2026"_s;
    }));
    const std::optional<QString> failure = failing->state().failure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(statusText(*failing), *failure);
    // The text passed to signIn must not turn up in a message that the page displays.
    EXPECT_FALSE(failure->contains(u"t-gh"_s));
    // Taken after the failure has arrived, so a further read on returning to the tab would raise
    // the count.
    const qsizetype reads = closedReads();
    chooseTab(*failing, 0);
    chooseTab(*failing, 1);
    EXPECT_EQ(statusText(*failing), *failure) << "a failure stays for the life of the page";
    EXPECT_EQ(closedReads(), reads);
}

TEST_F(ChangesViewTest, RowsAndButtonsSetTheWindowFieldsAndBackLeavesThePage)
{
    forges->signIn(u"t-gh"_s, u"octo"_s);
    forges->github.answerOperation(u"ClosedPullRequests"_s, twoFinished);
    Project* site = linkedProject(u"Site"_s);
    cachedRequest(site, u"N1"_s, 11, u"First"_s, QDateTime::currentDateTimeUtc());
    // Marks the changes page as open in the window state, so that Back has something to clear
    // further down.
    state.openChanges(*site);
    const auto view = makeView(site);

    QTest::mouseClick(view->findChild<AccentButton*>(u"openChange"_s), Qt::LeftButton);
    EXPECT_EQ(state.branchModals().openingChangeProjectID(), site->id());

    QTest::mouseClick(rows<OpenChangeRow>(*view).at(0), Qt::LeftButton);
    EXPECT_EQ(state.gate().gateProjectID(), site->id());
    EXPECT_EQ(state.gate().gatePullRequestNodeID(), u"N1"_s);
    EXPECT_FALSE(state.branchModals().openingChangeProjectID().has_value()) << "opening the gate closes the modals";

    chooseTab(*view, 1);
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return !rows<ClosedChangeRow>(*view).isEmpty();
    }));
    // Index 1 is the closed change P3 of twoFinished.
    QTest::mouseClick(rows<ClosedChangeRow>(*view).at(1), Qt::LeftButton);
    ASSERT_TRUE(state.gate().gateClosedChange().has_value());
    EXPECT_EQ(state.gate().gateClosedChange()->nodeID, u"P3"_s);
    EXPECT_EQ(state.gate().gateProjectID(), site->id());

    // With nothing in the history, Back leaves the page and the history alone.
    state.navigation().setHistory({});
    QTest::mouseClick(view->findChild<BackButton*>(), Qt::LeftButton);
    EXPECT_FALSE(state.place().changesProjectID().has_value());
    EXPECT_TRUE(state.navigation().history().isEmpty());
    // With a place to go back to, Back restores it.
    BenchLocation board = state.navigation().location();
    // Clears the changes page and the gate from a copy of the current location, leaving a plain
    // bench in its week view to go back to.
    board.changes = std::nullopt;
    board.gateProject = std::nullopt;
    board.gatePullRequest = std::nullopt;
    board.gateClosed = std::nullopt;
    board.view = BenchView::week;
    state.navigation().setHistory({board});
    // The first Back cleared this field, so it is set again before the second one.
    state.place().setChangesProjectID(site->id());
    QTest::mouseClick(view->findChild<BackButton*>(), Qt::LeftButton);
    // Going back uses up the entry it restores.
    EXPECT_TRUE(state.navigation().history().isEmpty());
    EXPECT_EQ(state.place().benchView(), BenchView::week);
}

TEST_F(ChangesViewTest, APageClosedWhileReadingLeavesTheWindowAsItWas)
{
    forges->signIn(u"t-gh"_s, u"octo"_s);
    forges->github.addRepository({u"acme"_s, u"site"_s, {u"octo"_s}, false, u"2026-03-01T10:00:00Z"_s, 2});
    forges->github.answerOperation(u"ClosedPullRequests"_s, twoFinished);
    Project* site = linkedProject(u"Site"_s);
    state.openChanges(*site);
    auto view = makeView(site);
    chooseTab(*view, 1);
    // The read must still be pending here, or destroying the page would show nothing about an
    // answer that arrives late.
    ASSERT_TRUE(view->state().isLoading());
    view.reset();

    // The stand-in answers in order, so once a later call has its answer the
    // page's reads have had theirs.
    std::optional<Forge::Result<std::optional<QString>>> login;
    // Serves as the receiver for the login call, in place of the page that is gone.
    QObject receiver;
    const std::shared_ptr<const Forge> github = forges->services->forge(Provider::github);
    github->login(&receiver, [&](auto result) { login = std::move(result); });
    ASSERT_TRUE(waitUntil([&] { return login.has_value(); }));
    settle();
    // The late answers neither left the changes page nor opened a gate.
    EXPECT_EQ(state.place().changesProjectID(), site->id());
    EXPECT_FALSE(state.gate().gateProjectID().has_value());
    EXPECT_FALSE(state.gate().gateClosedChange().has_value());
    // The repository's read belongs to the store, which keeps what it brought.
    EXPECT_EQ(site->pullRequests().size(), 2);
}

TEST_F(ChangesViewTest, ChoosingOpenedDuringAReadStopsItAndTheClosedTabReadsAgain)
{
    forges->signIn(u"t-gh"_s, u"octo"_s);
    forges->github.answerOperation(u"ClosedPullRequests"_s, twoFinished);
    const auto view = makeView(linkedProject(u"Site"_s));
    chooseTab(*view, 1);
    ASSERT_TRUE(view->state().isLoading());
    chooseTab(*view, 0);
    EXPECT_FALSE(view->state().isLoading());
    EXPECT_FALSE(view->state().failure().has_value()) << "a stopped read is no failure";
    // The stopped read left neither rows nor a failure behind, so choosing the tab again starts a
    // new one, unlike after a failed read.
    chooseTab(*view, 1);
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return rows<ClosedChangeRow>(*view).size() == 2;
    }));
}

TEST(ChangeRowText, AFinishedChangeSaysHowItEndedAndWhatWasReadOfItHere)
{
    // A fixed time zone and locale keep "Mar 5" the same on any machine.
    const Calendar calendar(u"UTC"_s, u"en_US"_s);
    ClosedChange change{.number = 4, .nodeID = u"P4"_s, .title = u"T"_s, .headRefOid = u"abcdef123456"_s};
    ReviewRecord atHead(u"P4"_s, u"abcdef123456"_s);
    ReviewRecord elsewhere(u"P4"_s, u"0000000"_s);
    // Has a read file and a completion time, so its different head is the one reason left for the
    // line to say "not read here".
    elsewhere.setReadFileIDs({u"a"_s});
    elsewhere.setCompletedAt(QDateTime::currentDateTimeUtc());
    const QDateTime march5(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);
    // The record is a pointer because a change may have none. In the row with twelve files the
    // same id is repeated twelve times, so the expected "12 files" counts entries and not distinct
    // ids.
    const struct {
        const char* name;
        bool merged;
        std::optional<QDateTime> finishedAt;
        QStringList read;
        const ReviewRecord* record;
        QString line;
    } cases[] = {
        {"merged, one file", true, march5, {u"a"_s}, &atHead, u"Merged Mar 5 \u00B7 read 1 file at abcdef1"_s},
        {"closed, no date, twelve files", false, std::nullopt,
         QStringList(12, u"f"_s), &atHead, u"Closed \u00B7 read 12 files at abcdef1"_s},
        {"nothing read at the head", true, march5, {}, &atHead, u"Merged Mar 5 \u00B7 not read here"_s},
        {"read at another head", true, std::nullopt, {}, &elsewhere, u"Merged \u00B7 not read here"_s},
        {"no record", false, std::nullopt, {}, nullptr, u"Closed \u00B7 not read here"_s},
    };
    for (const auto& c : cases) {
        change.wasMerged = c.merged;
        change.finishedAt = c.finishedAt;
        // Rows that use atHead point at this one object, so filling it here, before the call, is
        // what gives them their files. For the other rows it changes nothing.
        atHead.setReadFileIDs(c.read);
        EXPECT_EQ(ChangeRowText::statusLine(change, c.record, calendar), c.line) << c.name;
    }
    // An empty text and no text at all both give no line, so a row without a check state has
    // nothing to show for it.
    const struct {
        std::optional<QString> raw;
        std::optional<QString> line;
    } checks[] = {
        {u"waiting"_s, u"checks queued"_s}, {u"running"_s, u"checks running"_s}, {u"failed"_s, u"checks failing"_s},
        {u"skipped"_s, u"checks skipped"_s}, {u""_s, std::nullopt},         {std::nullopt, std::nullopt},
    };
    for (const auto& c : checks)
        EXPECT_EQ(ChangeRowText::checksLine(c.raw), c.line) << c.raw.value_or(u"none"_s).toStdString();
}
