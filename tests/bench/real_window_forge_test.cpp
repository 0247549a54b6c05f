// Read GitHub is pressed in the real window with no forge signed in: the
// window's status line says so and clears itself, and no read is recorded.

#include "real_window.h"

using namespace Qt::StringLiterals;

namespace {

TEST_F(RealWindow, ReadGitHubWithNoForgeSaysSoOnTheStatusLineAndReadsNothing)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    // The status line along the foot of the window.
    const QRect statusLine(0, windowSize.height() - 28, windowSize.width(), 28);
    const auto foot = [&] { return screen().copy(statusLine); };
    ASSERT_TRUE(xdotool({u"mousemove"_s, u"--window"_s, m_window, u"640"_s, u"400"_s}));
    const QImage quiet = stillScreen().copy(statusLine);
    ASSERT_FALSE(quiet.isNull());

    ASSERT_TRUE(xdotool({u"key"_s, u"--window"_s, m_window, u"ctrl+r"_s}));
    ASSERT_TRUE(waitUntil([&] { return foot() != quiet; })) << "Read GitHub showed nothing";
    const QString folder = QCoreApplication::applicationDirPath() + u"/screens/forge"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(stillScreen().save(folder + u"/real-window-read-github.png"_s));
    // The note goes by itself after five seconds.
    EXPECT_TRUE(waitUntil([&] { return foot() == quiet; })) << "the status line kept the note";
    EXPECT_TRUE(setting(u"lastReadAt"_s).isEmpty());
}

} // namespace
