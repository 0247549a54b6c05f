#include "changes_fixture.h"

#include "support/wait_until.h"

using namespace Qt::StringLiterals;

namespace {

// Renders the changes page in its states: open changes read and unread with
// their checks, finished changes, nothing open, and a finished tab whose read
// failed.
class ChangesScreensTest : public ChangesFixture {
protected:
    // Sets the tab on the page's state without a click, then runs events until no read is pending.
    // The last settle lets the page redraw with what the read brought.
    void showTab(ChangesView& view, ChangesViewState::Tab tab)
    {
        view.state().setTab(tab);
        ASSERT_TRUE(waitUntil([&] {
            settle();
            return !view.state().isLoading();
        }));
        settle();
    }
};

} // namespace

TEST_F(ChangesScreensTest, RendersTheOpenAndFinishedTabsEmptyAndFailed)
{
    // Has to come before makeView, which copies the host's size to the page.
    host.resize(1180, 640);
    forges->signIn(u"t-gh"_s, u"octo"_s);
    // The three rows differ in what they leave out: one is merged with its dates, one is closed
    // without a merge and has a title too long for the row, and one is merged without any date.
    forges->github.answerOperation(u"ClosedPullRequests"_s, R"({"data":{"repository":{"pullRequests":{"nodes":[
        {"number":118,"id":"P118","title":"Move the harbour lights to the new tide tables","merged":true,"mergedAt":"2026-03-04T12:00:00Z","closedAt":"2026-03-04T12:00:00Z","headRefOid":"9f3b2c17aa","headRefName":"tides","baseRefName":"main"},
        {"number":117,"id":"P117","title":"Try a darker night palette for the quay map, with a title long enough that it has to be cut somewhere before the end of the row","merged":false,"mergedAt":null,"closedAt":"2026-03-02T08:00:00Z","headRefOid":"77aa","headRefName":"night","baseRefName":"main"},
        {"number":115,"id":"P115","title":"Fix the lamp schedule on Sundays","merged":true,"mergedAt":null,"closedAt":null,"headRefOid":"c0ffee1234","headRefName":"sunday","baseRefName":"main"}]}}}})");

    // Made as "Lights" so that the repository becomes acme/lights, then renamed, which leaves the
    // remote as it was.
    Project* harbor = linkedProject(u"Lights"_s);
    harbor->setName(u"Harbor Lights"_s);
    // Creation times count back from now, by 3 days, 7 hours and 20 minutes, so the rows keep the
    // same ages whenever the test runs.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    PullRequestCache* read = cachedRequest(harbor, u"N41"_s, 41, u"Dim the pier lamps after midnight"_s,
                                           now.addDays(-3));
    read->setChecksRaw(u"passed"_s);
    // The head equals the one cachedRequest derives from N41, so this request counts as read; N42
    // and N43 have no record.
    record(harbor, u"N41"_s, u"head-N41"_s, {u"a"_s, u"b"_s});
    PullRequestCache* failing = cachedRequest(
        harbor, u"N42"_s, 42,
        u"Replace the whole lamp controller with the new board, and move every schedule over to it in one go"_s,
        now.addSecs(-7 * 3600));
    failing->setChecksRaw(u"failed"_s);
    failing->setHeadRefName(u"feature/lamp-controller-with-a-branch-name-that-goes-on"_s);
    cachedRequest(harbor, u"N43"_s, 43, u"Add the tide table to the quay sign"_s, now.addSecs(-20 * 60));
    record(harbor, u"P118"_s, u"9f3b2c17aa"_s, {u"a"_s, u"b"_s, u"c"_s, u"d"_s});
    state.openChanges(*harbor);
    {
        const auto view = makeView(harbor);
        renderEveryLook(*view, u"changes-open"_s);
        showTab(*view, ChangesViewState::Tab::closed);
        renderEveryLook(*view, u"changes-closed"_s);
    }

    // No request is cached for this project, so its open tab has no rows to draw.
    Project* quiet = linkedProject(u"Quay"_s, u"gitlab"_s);
    {
        const auto view = makeView(quiet);
        renderEveryLook(*view, u"changes-empty"_s);
    }

    // Replaces the earlier answer to the same operation, for the page made next.
    forges->github.answerOperation(u"ClosedPullRequests"_s,
                                   R"({"errors":[{"message":"Could not resolve to a Repository with the name 'acme/lights'."}]})");
    {
        const auto view = makeView(harbor);
        showTab(*view, ChangesViewState::Tab::closed);
        renderEveryLook(*view, u"changes-failed"_s);
    }
}
