#include "tavrin_process.h"

#include <QSettings>

namespace {

TEST_F(TavrinProcess, AFirstStartMakesTheStoreAndSetsTheOnceOnlyFlags)
{
    QByteArray output;
    ASSERT_EQ(runToFirstWindow(Host::user, &output), 0);
    // The window paints before the start-up work (the demo bench among it) runs.
    const qsizetype painted = output.indexOf("first window shown");
    ASSERT_GE(painted, 0);
    EXPECT_GT(output.indexOf("start-up work done"), painted);
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/default.store")));
    QSettings settings(settingsPath(), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("didSeedStore")).toString(), QStringLiteral("true"));
    EXPECT_EQ(settings.value(QStringLiteral("didCarryPlannedDays")).toString(), QStringLiteral("true"));

    // A second run starts on the same store without trouble.
    EXPECT_EQ(runToFirstWindow(Host::user), 0);
}

TEST_F(TavrinProcess, ASettingsFileOfWrongTypesAndJunkDoesNotStopTheStart)
{
    const QString folder = home.path(QStringLiteral("config/com.brindlecove.Tavrin"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile settings(folder + QStringLiteral("/settings.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\ntextScale=@ByteArray(\xff\xfe)\ntheme=@Variant(\0\0\0\x7f\0\0\0)\n"
                   "didSeedStore=perhaps\ncoolingHours=[1,2]\nbenchWindows=7\ncloudMarks={\n\0\x01\x02\n[broken\n");
    settings.close();
    QByteArray output;
    ASSERT_EQ(runToFirstWindow(Host::user, &output), 0);
    EXPECT_TRUE(output.contains("first window shown"));
}

TEST_F(TavrinProcess, UnderTheTestHostNothingOfTheUsersIsTouched)
{
    ASSERT_EQ(runToFirstWindow(Host::testHost), 0);
    EXPECT_FALSE(QFileInfo::exists(dataFolder()));
    EXPECT_FALSE(QFileInfo::exists(home.path(QStringLiteral("config/com.brindlecove.Tavrin"))));
}

TEST_F(TavrinProcess, ASecondStartHandsItsLinksToTheFirstAndEnds)
{
    const auto first = start(Host::testHost);
    ASSERT_TRUE(first->waitForStarted());
    const QString socket = home.path(QStringLiteral("runtime/com.brindlecove.Tavrin/instance.testhost"));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(socket); }));

    const QString project = QStringLiteral("tavrin://project/6F9619FF-8B86-D011-B42D-00C04FC964FF");
    const QString badBranch = QStringLiteral("tavrin://code/acme/widgets?branch=-x");
    const auto second = start(Host::testHost, {project, badBranch});
    ASSERT_TRUE(second->waitForFinished(30'000));
    EXPECT_EQ(second->exitCode(), 0);

    QByteArray log;
    waitUntil([&] {
        log += first->readAllStandardError();
        return log.contains("Ignored the link");
    });
    EXPECT_TRUE(log.contains("Opening " + project.toUtf8())) << log.constData();
    EXPECT_TRUE(log.contains("Ignored the link " + badBranch.toUtf8())) << log.constData();

    // The first one dies without tidying up: the next start runs by itself
    // instead of handing its links to a socket nobody serves.
    first->kill();
    first->waitForFinished(10'000);
    ASSERT_TRUE(QFileInfo::exists(socket));
    QByteArray output;
    EXPECT_EQ(runToFirstWindow(Host::testHost, &output), 0);
    EXPECT_TRUE(output.contains("first window shown"));
}

// The web engine is loaded when a page first shows, never at start: a start
// that opened its window and took a link maps nothing of it.
TEST_F(TavrinProcess, AStartThatShowsNoWebPageLoadsNoWebEngine)
{
    const QString project = QStringLiteral("tavrin://project/6F9619FF-8B86-D011-B42D-00C04FC964FF");
    const auto app = start(Host::testHost, {project});
    ASSERT_TRUE(app->waitForStarted());
    QByteArray log;
    ASSERT_TRUE(waitUntil([&] {
        log += app->readAllStandardError();
        return log.contains("Opening " + project.toUtf8());
    })) << log.constData();
    QFile maps(QStringLiteral("/proc/%1/maps").arg(app->processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains("libQt6Widgets"));
    EXPECT_FALSE(mapped.contains("libQt6WebEngine"));
    app->kill();
    app->waitForFinished(10'000);
}

} // namespace
