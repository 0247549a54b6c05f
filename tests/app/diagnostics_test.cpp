/*
 * Checks the text that Diagnostics builds from log lines and system details, and how Updates
 * accepts a feed address and reads a feed's answer. The log tests make their lines relative to one
 * fixed time and pass that same time in, so the window's edges are exact.
 */
#include "app/diagnostics.h"
#include "app/updates.h"

#include <QSysInfo>

#include <gtest/gtest.h>

namespace {

const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

LogRing::Line line(int secondsAgo, const QString& message, LogRing::Level level = LogRing::Level::Notice)
{
    return {now.addSecs(-secondsAgo), level, QStringLiteral("store"), message};
}

TEST(Diagnostics, TheLogKeepsTheNewest2000LinesOfTheWindowOldestFirst)
{
    // This line is one second outside the 7200-second window. The 2001 lines that follow are
    // inside it, one more than the limit, so message 0 is dropped and message 1 comes first.
    QList<LogRing::Line> lines{line(7201, QStringLiteral("too old"))};
    for (int i = 0; i < 2001; ++i)
        lines.append(line(3600, QStringLiteral("message %1").arg(i)));
    const QStringList log = Diagnostics::recentLog(lines, 7200, now);
    ASSERT_EQ(log.size(), 2000);
    EXPECT_TRUE(log.first().endsWith(QStringLiteral("] notice message 1"))) << qPrintable(log.first());
    EXPECT_TRUE(log.last().endsWith(QStringLiteral("message 2000")));
}

TEST(Diagnostics, NothingInTheWindowSaysSo)
{
    EXPECT_EQ(Diagnostics::recentLog({line(7300, QStringLiteral("old"))}, 7200, now),
              QStringList{QStringLiteral("Nothing logged in this run yet.")});
}

TEST(Diagnostics, ALogLineCarriesCategoryLevelAndMessage)
{
    const QString text = Diagnostics::logLine(line(0, QStringLiteral("refused"), LogRing::Level::Error));
    // Only the end is compared, which leaves the leading time out of the check. The level is in
    // capitals here, while a notice is written in lower case.
    EXPECT_TRUE(text.endsWith(QStringLiteral(" [store] ERROR refused"))) << qPrintable(text);
}

TEST(Diagnostics, TheVersionLineNamesTheSystemAndItsKernel)
{
    const QString line = Diagnostics::versionLine();
    EXPECT_TRUE(line.startsWith(QStringLiteral("Tavrin "))) << qPrintable(line);
    // The expected text comes from QSysInfo, so the test holds on whichever system runs it.
    EXPECT_TRUE(line.contains(QStringLiteral(" on ") + QSysInfo::prettyProductName() + QStringLiteral(", ") +
                              QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion()))
        << qPrintable(line);
}

TEST(Updates, TheFeedIsReadOnlyFromHttpsAndNamesAVersion)
{
    EXPECT_TRUE(Updates::feedAddress(QStringLiteral("https://example.com/tavrin.json")));
    EXPECT_FALSE(Updates::feedAddress(QStringLiteral("http://example.com/tavrin.json")));
    EXPECT_FALSE(Updates::feedAddress(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(Updates::feedAddress(QString()));

    const QVersionNumber running(0, 2, 0);
    // Version parts compare as numbers: 10 is above 2, though as text "0.10.0" would sort before
    // "0.2.0".
    EXPECT_EQ(Updates::read(R"({"version":"0.10.0"})", running)->outcome, Updates::Outcome::newer);
    EXPECT_EQ(Updates::read(R"({"version":"0.2.0"})", running)->outcome, Updates::Outcome::upToDate);
    // A version that is not a string, or an answer that is not JSON, gives no result at all
    // instead of passing for up to date.
    EXPECT_FALSE(Updates::read(R"({"version":7})", running));
    EXPECT_FALSE(Updates::read("<html>", running));
}

} // namespace
