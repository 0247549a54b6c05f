#include "app/termination_signal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

struct EndingRow {
    std::string name;
    int signal;
};

class TerminationSignalTest : public testing::TestWithParam<EndingRow> {};

} // namespace

// A signal that comes while the start still waits in a loop of its own, as
// the keychain's calls wait for an answer, before the main loop has run and
// before the app's own quit is handed over, which then is what ends it. The
// terminal's hang-up ends the app as the session's request does.
TEST_P(TerminationSignalTest, ASignalBeforeTheMainLoopRunsEndsItAsSoonAsItRunsAndTheQuitHooksRun)
{
    TerminationSignal termination;
    QSignalSpy quitting(QCoreApplication::instance(), &QCoreApplication::aboutToQuit);
    QEventLoop waiting;
    QTimer::singleShot(0, &waiting, [signal = GetParam().signal] { ::raise(signal); });
    waiting.exec();
    int appQuits = 0;
    termination.setQuit([&] {
        ++appQuits;
        QCoreApplication::quit();
    });

    // A limit for a main loop that never ends, not a wait: the test fails
    // through it rather than hang.
    bool limitReached = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&] {
        limitReached = true;
        QCoreApplication::exit(1);
    });
    limit.start(std::chrono::seconds(60));
    EXPECT_EQ(termination.exec(), 0);
    EXPECT_FALSE(limitReached);
    EXPECT_EQ(appQuits, 1);
    EXPECT_EQ(quitting.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Endings, TerminationSignalTest,
                         testing::Values(EndingRow{"Sigterm", SIGTERM}, EndingRow{"Sighup", SIGHUP},
                                         EndingRow{"Sigint", SIGINT}, EndingRow{"Sigquit", SIGQUIT}),
                         CaseName{});

// Started under `nohup`, the app keeps the hang-up ignored: closing the
// terminal must not end it. Its other endings still do.
TEST(TerminationSignal, AHangUpIgnoredAtTheStartStaysIgnored)
{
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGHUP, &ignored, &before), 0);
    {
        TerminationSignal termination;
        struct sigaction now {};
        ASSERT_EQ(::sigaction(SIGHUP, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
        ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
        EXPECT_NE(now.sa_handler, SIG_IGN);
        EXPECT_NE(now.sa_handler, SIG_DFL);
    }
    // The end gives back only what it took.
    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    ::sigaction(SIGHUP, &before, nullptr);
}
