/*
 * Checks how BenchWindows keeps track of open bench windows: which one is in front, which holds
 * the lead, and which state each one gets. A window joins in two steps, entryFor() for its state
 * and attach() for its widget, and leaves through windowClosed(). Asking for a state while no
 * window is open makes a pending one, which the next window takes over. Several tests also read
 * WindowMemory, the record kept in the defaults under a window's id, since it decides how that
 * window comes back at a later start.
 */
#include "bench_fixture.h"

#include "platform/defaults_keys.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

class BenchWindowsTest : public BenchFixture {
protected:
    // Each call makes a new id, so no two windows share a record in the defaults.
    BenchWindow plain() { return BenchWindow{.id = QUuid::createUuid(), .seed = std::nullopt}; }

    // A window on screen for `value`, attached as its reader would.
    QWidget* attached(const BenchWindow& value, bool activate = false)
    {
        auto window = std::make_unique<QWidget>();
        window->show();
        if (activate) {
            window->activateWindow();
            // An expectation and not an assertion, since a fatal assertion can only stand in a
            // function that returns nothing.
            EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
        }
        // Entries and screens are appended in step, so entries[0] belongs to the first window a
        // test attached.
        entries.append(windows.entryFor(value));
        windows.attach(window.get(), value.id);
        screens.push_back(std::move(window));
        return screens.back().get();
    }

    // Owns the widgets until the test ends, even after windowClosed(). The pointers attached()
    // returns stay valid while the vector grows, because only the unique_ptrs move.
    std::vector<std::unique_ptr<QWidget>> screens;
    // Holding the entries keeps their states alive after a window closes, so an old state's
    // address cannot be used again and comparing addresses really tells two states apart.
    QList<std::shared_ptr<BenchWindows::Entry>> entries;
};

TEST_F(BenchWindowsTest, APendingStateIsHandedOutOnceAndTheNextWindowAdoptsItIgnoringItsSeed)
{
    int opens = 0;
    windows.setOpenBench([&opens](const BenchWindow&) { ++opens; });
    // With no window open, the first call makes a state and asks for a window, which the callback
    // only counts. The second call finds that state still waiting and returns it, so the count
    // stays at 1.
    AppState& pending = windows.entryMatching(BenchWindows::BringToFront::yes);
    pending.place().setBenchSection(BenchSection::dashboard);
    EXPECT_EQ(&windows.entryMatching(BenchWindows::BringToFront::yes), &pending);
    EXPECT_EQ(opens, 1);

    // The seed asks for the code section while the pending state was set to the dashboard. The
    // pending state wins, and no code request is made either.
    const BenchWindow seeded{.id = QUuid::createUuid(), .seed = BenchWindow::Seed{.section = BenchSection::code}};
    const auto entry = windows.entryFor(seeded);
    EXPECT_EQ(entry->state.get(), &pending);
    EXPECT_FALSE(windows.hasPending());
    EXPECT_EQ(entry->state->place().benchSection(), BenchSection::dashboard);
    EXPECT_FALSE(entry->state->codeRequests().codeRequest());
    // What the caller set is now in the new window's record.
    EXPECT_EQ(WindowMemory(defaults, seeded.id).value(DefaultsKeys::benchSection), QJsonValue(u"dashboard"_s));
}

TEST_F(BenchWindowsTest, TheFrontWindowFollowsTheKeyWindowWhileTheLeadStaysWithTheFirst)
{
    EXPECT_EQ(windows.frontState(), nullptr);
    const BenchWindow first = plain();
    const BenchWindow second = plain();
    QWidget* one = attached(first, true);
    QWidget* two = attached(second);
    EXPECT_EQ(windows.order(), (QList<QUuid>{first.id, second.id}));
    EXPECT_EQ(windows.lead(), first.id);

    // order() starts with the window that was last made key. Attaching put the second window
    // behind the first; activating it turns first, second into second, first, while the lead does
    // not move.
    two->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return windows.order().first() == second.id; }));
    EXPECT_EQ(windows.lead(), first.id);
    EXPECT_EQ(windows.frontState(), entries[1]->state.get());

    // Attaching again changes nothing.
    windows.attach(one, first.id);
    EXPECT_EQ(windows.order(), (QList<QUuid>{second.id, first.id}));
}

TEST_F(BenchWindowsTest, ClosingTheLeadHandsItToTheEarliestOpenedWindowNotTheFrontOne)
{
    const BenchWindow first = plain();
    const BenchWindow second = plain();
    const BenchWindow third = plain();
    QWidget* one = attached(first);
    attached(second);
    QWidget* three = attached(third);
    // Reports the key window directly, with no wait for a real activation. Closing the first then
    // leaves the third in front and the second as the earliest opened, so front and lead are
    // different windows and the checks can tell them apart.
    windows.windowBecameKey(three);
    ASSERT_EQ(windows.order().first(), third.id);

    windows.windowClosed(one);
    EXPECT_EQ(windows.lead(), second.id);
    EXPECT_EQ(windows.order(), (QList<QUuid>{third.id, second.id}));
    EXPECT_EQ(windows.windowID(one), std::nullopt);
}

TEST_F(BenchWindowsTest, AClosedWindowsIdGetsANewUnregisteredEntryOnEveryCall)
{
    const BenchWindow value = plain();
    QWidget* window = attached(value);
    windows.windowClosed(window);
    // A closed id still gets an entry, but its state has no memory and is not kept for the next
    // call. Attaching under that id is ignored too, so a closed window cannot come back into the
    // order.
    const auto again = windows.entryFor(value);
    EXPECT_NE(again->state.get(), entries[0]->state.get());
    EXPECT_NE(windows.entryFor(value)->state.get(), again->state.get());
    EXPECT_FALSE(again->state->place().memory());
    windows.attach(window, value.id);
    EXPECT_TRUE(windows.order().isEmpty());
}

TEST_F(BenchWindowsTest, ClosingForgetsTheWindowsMemoryExceptWhileTheAppQuits)
{
    const BenchWindow closed = plain();
    const BenchWindow kept = plain();
    QWidget* a = attached(closed);
    QWidget* b = attached(kept);
    // The record exists once the window is open, so its absence further down is the work of the
    // close.
    ASSERT_TRUE(WindowMemory(defaults, closed.id).read());
    windows.windowClosed(a);
    EXPECT_FALSE(WindowMemory(defaults, closed.id).read());

    // Has to come before the close it covers. From here on windowClosed() still drops the window,
    // as the empty lead shows, but leaves its record for the next start.
    windows.setTerminating();
    windows.windowClosed(b);
    EXPECT_TRUE(WindowMemory(defaults, kept.id).read());
    EXPECT_EQ(windows.lead(), std::nullopt);
}

TEST_F(BenchWindowsTest, ASeedNamingARepositoryAsksTheCodeSectionOnlyForAWindowWithoutARecord)
{
    const BenchWindow::Seed seed{.section = BenchSection::code, .codeRemotePath = u"acme/widgets"_s};
    const BenchWindow fresh{.id = QUuid::createUuid(), .seed = seed};
    const auto entry = windows.entryFor(fresh);
    ASSERT_TRUE(entry->state->codeRequests().codeRequest());
    EXPECT_EQ(entry->state->codeRequests().codeRequest()->remotePath, u"acme/widgets"_s);
    EXPECT_EQ(entry->state->place().benchSection(), BenchSection::code);

    // The same window at a later start: its record decides, with no request.
    BenchWindows later(&wide);
    // The record has to be stored before entryFor() is called, as that call looks it up. It says
    // planning against the seed's code, so the section shows which of the two was followed.
    WindowMemory(defaults, fresh.id).store({{DefaultsKeys::benchSection.toString(), QJsonValue(u"planning"_s)}});
    const auto restored = later.entryFor(fresh);
    EXPECT_FALSE(restored->state->codeRequests().codeRequest());
    EXPECT_EQ(restored->state->place().benchSection(), BenchSection::planning);
}

TEST_F(BenchWindowsTest, ATestThatMatchesNothingGivesTheFrontWindow)
{
    const BenchWindow first = plain();
    const BenchWindow second = plain();
    attached(first);
    attached(second);
    int opens = 0;
    windows.setOpenBench([&opens](const BenchWindow&) { ++opens; });
    // Neither window was activated, so the first stays in front and is the answer when no entry
    // matches. Since a window is open, none is asked for and no state is left pending.
    AppState& found =
        windows.entryMatching(BenchWindows::BringToFront::no, [](const BenchWindows::Entry&) { return false; });
    EXPECT_EQ(&found, entries[0]->state.get());
    AppState& matched = windows.entryMatching(BenchWindows::BringToFront::no, [&](const BenchWindows::Entry& entry) {
        return entry.state.get() == entries[1]->state.get();
    });
    EXPECT_EQ(&matched, entries[1]->state.get());
    EXPECT_EQ(opens, 0);
    EXPECT_FALSE(windows.hasPending());
}

TEST_F(BenchWindowsTest, BringingToTheFrontRestoresAMinimisedWindow)
{
    const BenchWindow value = plain();
    QWidget* window = attached(value);
    window->showMinimized();
    // Minimising may take effect after the call returns. Without this wait the last check could
    // pass on a window that had not been minimised yet.
    ASSERT_TRUE(waitUntil([&] { return window->isMinimized(); }));
    windows.entryMatching(BenchWindows::BringToFront::yes);
    EXPECT_TRUE(waitUntil([&] { return !window->isMinimized(); }));
}

} // namespace
