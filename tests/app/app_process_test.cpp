// The real executable, started as a user would start it, with a home of its
// own so nothing of the user's is read or touched.

#include "support/scoped_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QString executable()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/app/tavrin"));
}

class TavrinProcess : public testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(executable()).isExecutable())
            GTEST_SKIP() << "the tavrin executable is not built";
        ASSERT_TRUE(QDir().mkpath(home.path(QStringLiteral("runtime"))));
        QFile::setPermissions(home.path(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QProcessEnvironment environment(bool testHost) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.root());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        if (testHost)
            env.insert(QStringLiteral("TAVRIN_TEST_HOST"), QStringLiteral("1"));
        else
            env.remove(QStringLiteral("TAVRIN_TEST_HOST"));
        return env;
    }

    // Starts the app, which quits once its first window is shown.
    int runToFirstWindow(bool testHost, QByteArray* output = nullptr)
    {
        QProcess app;
        QProcessEnvironment env = environment(testHost);
        env.insert(QStringLiteral("TAVRIN_EXIT_AFTER_FIRST_WINDOW"), QStringLiteral("1"));
        app.setProcessEnvironment(env);
        app.start(executable(), {});
        if (!app.waitForFinished(60'000))
            return -1;
        if (output)
            *output = app.readAllStandardOutput();
        return app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    }

    QString dataFolder() const { return home.path(QStringLiteral("data/com.brindlecove.Tavrin")); }

    ScopedHome home;
};

TEST_F(TavrinProcess, AFirstStartMakesTheStoreAndSetsTheOnceOnlyFlags)
{
    QByteArray output;
    ASSERT_EQ(runToFirstWindow(false, &output), 0);
    EXPECT_TRUE(output.contains("first window shown"));
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/default.store")));
    QSettings settings(home.path(QStringLiteral("config/com.brindlecove.Tavrin/settings.ini")), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("didSeedStore")).toString(), QStringLiteral("true"));
    EXPECT_EQ(settings.value(QStringLiteral("didCarryPlannedDays")).toString(), QStringLiteral("true"));

    // A second run starts on the same store without trouble.
    EXPECT_EQ(runToFirstWindow(false), 0);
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
    ASSERT_EQ(runToFirstWindow(false, &output), 0);
    EXPECT_TRUE(output.contains("first window shown"));
}

TEST_F(TavrinProcess, UnderTheTestHostNothingOfTheUsersIsTouched)
{
    ASSERT_EQ(runToFirstWindow(true), 0);
    EXPECT_FALSE(QFileInfo::exists(dataFolder()));
    EXPECT_FALSE(QFileInfo::exists(home.path(QStringLiteral("config/com.brindlecove.Tavrin"))));
}

TEST_F(TavrinProcess, ASecondStartHandsItsLinksToTheFirstAndEnds)
{
    QProcess first;
    first.setProcessEnvironment(environment(true));
    first.setProcessChannelMode(QProcess::SeparateChannels);
    first.start(executable(), {});
    ASSERT_TRUE(first.waitForStarted());
    const QString socket = home.path(QStringLiteral("runtime/com.brindlecove.Tavrin/instance.testhost"));
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(socket) && waited.elapsed() < 30'000)
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(socket));

    const QString project = QStringLiteral("tavrin://project/6F9619FF-8B86-D011-B42D-00C04FC964FF");
    const QString badBranch = QStringLiteral("tavrin://code/acme/widgets?branch=-x");
    QProcess second;
    second.setProcessEnvironment(environment(true));
    second.start(executable(), {project, badBranch});
    ASSERT_TRUE(second.waitForFinished(30'000));
    EXPECT_EQ(second.exitCode(), 0);

    QByteArray log;
    waited.restart();
    while (!log.contains("Ignored the link") && waited.elapsed() < 30'000) {
        first.waitForReadyRead(100);
        log += first.readAllStandardError();
    }
    EXPECT_TRUE(log.contains("Opening " + project.toUtf8())) << log.constData();
    EXPECT_TRUE(log.contains("Ignored the link " + badBranch.toUtf8())) << log.constData();

    // The first one dies without tidying up: the next start runs by itself
    // instead of handing its links to a socket nobody serves.
    first.kill();
    first.waitForFinished(10'000);
    ASSERT_TRUE(QFileInfo::exists(socket));
    QByteArray output;
    EXPECT_EQ(runToFirstWindow(true, &output), 0);
    EXPECT_TRUE(output.contains("first window shown"));
}

} // namespace
