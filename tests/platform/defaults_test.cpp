#include "platform/defaults.h"

#include "platform/defaults_keys.h"
#include "platform/test_host.h"

#include "support/case_name.h"
#include "support/scoped_home.h"
#include "support/self_probe.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <utility>

namespace {

class DefaultsTest : public testing::Test {
protected:
    QString filePath() const { return m_folder.filePath(QStringLiteral("settings.ini")); }

    // Writes the file as another process (or an older build) would have left it.
    void writeFile(const QByteArray& text) const
    {
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\n" + text);
    }

    QByteArray fileText() const
    {
        QFile file(filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_folder;
};

TEST_F(DefaultsTest, EveryTypeReadsBackFromTheFileAfterTheWriterIsGone)
{
    const QDateTime date(QDate(2025, 3, 1), QTime(9, 30, 0, 250), Qt::UTC);
    const QByteArray data("{\"received\":{}}\0\xff", 17);
    {
        Defaults defaults(filePath());
        defaults.setBool(u"flag", true);
        defaults.setInt(u"count", -4);
        defaults.setDouble(u"scale", 0.1);
        defaults.setString(u"name", QStringLiteral("a, b = \"c\" @d"));
        defaults.setString(u"at", QStringLiteral("@ByteArray(not data)"));
        defaults.setDate(u"when", date);
        defaults.setData(u"blob", data);
    }
    EXPECT_TRUE(fileText().contains("when=2025-03-01T09:30:00.250Z")) << fileText().toStdString();

    const Defaults defaults(filePath());
    EXPECT_EQ(defaults.boolValue(u"flag"), true);
    EXPECT_EQ(defaults.intValue(u"count"), -4);
    EXPECT_EQ(defaults.doubleValue(u"scale"), 0.1);
    EXPECT_EQ(defaults.stringValue(u"name"), QStringLiteral("a, b = \"c\" @d"));
    EXPECT_EQ(defaults.stringValue(u"at"), QStringLiteral("@ByteArray(not data)"));
    EXPECT_EQ(defaults.dateValue(u"when"), date);
    EXPECT_EQ(defaults.dataValue(u"blob"), data);
    EXPECT_EQ(defaults.dataValue(u"name"), std::nullopt);
    EXPECT_EQ(defaults.stringValue(u"blob"), std::nullopt);
}

TEST_F(DefaultsTest, AbsentKeysReadAsNothingAndTheKeyAbsentValuesApply)
{
    const Defaults defaults(filePath());
    EXPECT_FALSE(defaults.contains(DefaultsKeys::didSeedStore));
    EXPECT_EQ(defaults.boolValue(DefaultsKeys::didSeedStore), std::nullopt);
    EXPECT_EQ(defaults.intValue(u"count"), std::nullopt);
    EXPECT_EQ(defaults.doubleValue(u"scale"), std::nullopt);
    EXPECT_EQ(defaults.stringValue(DefaultsKeys::mergeMethod), std::nullopt);
    EXPECT_EQ(defaults.dateValue(DefaultsKeys::storeSetAsideAt), std::nullopt);
    EXPECT_EQ(defaults.dataValue(DefaultsKeys::cloudMarks), std::nullopt);

    EXPECT_EQ(defaults.boolValue(DefaultsKeys::didCarryPlannedDays).value_or(DefaultsKeys::didCarryPlannedDaysAbsent),
              false);
    EXPECT_EQ(defaults.stringValue(DefaultsKeys::branchPrefix).value_or(DefaultsKeys::branchPrefixAbsent.toString()),
              QStringLiteral("none"));
    EXPECT_EQ(defaults.stringValue(DefaultsKeys::mergeMethod).value_or(DefaultsKeys::mergeMethodAbsent.toString()),
              QStringLiteral("squash"));
}

struct ReadCase {
    const char* name;
    const char* stored;
    std::optional<bool> asBool;
    std::optional<int> asInt;
    std::optional<double> asDouble;
};

class DefaultsReadTest : public DefaultsTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(DefaultsReadTest, TypedReadsConvertWhatTheyCanAndGiveNothingOtherwise)
{
    writeFile(QByteArray("key=") + GetParam().stored + "\n");
    const Defaults defaults(filePath());
    EXPECT_TRUE(defaults.contains(u"key"));
    EXPECT_EQ(defaults.boolValue(u"key"), GetParam().asBool);
    EXPECT_EQ(defaults.intValue(u"key"), GetParam().asInt);
    EXPECT_EQ(defaults.doubleValue(u"key"), GetParam().asDouble);
}

INSTANTIATE_TEST_SUITE_P(StoredTexts, DefaultsReadTest,
                         testing::Values(ReadCase{"true", "true", true, std::nullopt, std::nullopt},
                                         ReadCase{"falseAnyCase", "FALSE", false, std::nullopt, std::nullopt},
                                         ReadCase{"integer", "250", true, 250, 250.0},
                                         ReadCase{"zero", "0", false, 0, 0.0},
                                         ReadCase{"fraction", "4.7", true, 4, 4.7},
                                         ReadCase{"negativeFraction", "-4.7", true, -4, -4.7},
                                         ReadCase{"beyondInt", "3000000000", true, std::nullopt, 3e9},
                                         ReadCase{"word", "yes", std::nullopt, std::nullopt, std::nullopt},
                                         ReadCase{"notFinite", "inf", std::nullopt, std::nullopt, std::nullopt},
                                         ReadCase{"data", "@ByteArray(1)", std::nullopt, std::nullopt, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DefaultsTest, DatesReadFromUtcOrOffsetTextAndOtherTextReadsAsNoDate)
{
    writeFile("plain=2025-03-01T09:30:00Z\noffset=\"2025-03-01T10:30:00.5+01:00\"\nword=soon\n");
    const Defaults defaults(filePath());
    EXPECT_EQ(defaults.dateValue(u"plain"), QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC));
    EXPECT_EQ(defaults.dateValue(u"offset"), QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0, 500), Qt::UTC));
    EXPECT_EQ(defaults.dateValue(u"word"), std::nullopt);
}

TEST_F(DefaultsTest, ChangedFiresOnlyWhenTheStoredValueDiffers)
{
    writeFile("fromFile=true\nmode=squash\n");
    Defaults defaults(filePath());
    QStringList fired;
    QObject::connect(&defaults, &Defaults::changed, &defaults, [&](const QString& key) { fired << key; });
    auto firedFor = [&]() { return std::exchange(fired, {}); };

    defaults.setBool(u"fromFile", true); // what the file already held
    defaults.setString(u"mode", QStringLiteral("squash"));
    EXPECT_EQ(firedFor(), QStringList());

    defaults.setInt(u"count", 3);
    defaults.setInt(u"count", 3);
    defaults.setInt(u"count", 4);
    EXPECT_EQ(firedFor(), QStringList({"count", "count"}));

    defaults.setString(u"mode", QStringLiteral("merge"));
    defaults.setData(u"mode", QByteArray("merge")); // bytes are never the same value as text
    defaults.setData(u"mode", QByteArray("merge"));
    EXPECT_EQ(firedFor(), QStringList({"mode", "mode"}));

    defaults.remove(u"mode");
    defaults.remove(u"mode");
    defaults.remove(u"neverSet");
    EXPECT_EQ(firedFor(), QStringList({"mode"}));
    EXPECT_FALSE(defaults.contains(u"mode"));
}

TEST_F(DefaultsTest, EveryWriteStoresTheValueEvenWhenNothingChanged)
{
    writeFile("count=03\n");
    {
        Defaults defaults(filePath());
        defaults.setInt(u"count", 3); // "03" and "3" differ as stored text
    }
    EXPECT_TRUE(fileText().contains("count=3\n")) << fileText().toStdString();
}

// What QSettings leaves beside the file while it writes, and what a process
// killed meanwhile leaves behind.
QString lockOf(const QString& settingsFile)
{
    return settingsFile + QStringLiteral(".lock");
}

struct LeftLockCase {
    std::string name;
    std::function<QByteArray()> content;
};

class DefaultsLeftLock : public DefaultsTest, public testing::WithParamInterface<LeftLockCase> {};

// QSettings waits for the lock file as long as it is there and looks live; once
// it is gone, no write can wait for it.
TEST_P(DefaultsLeftLock, IsTakenOverAtTheStart)
{
    {
        QFile lock(lockOf(filePath()));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(GetParam().content());
    }
    Defaults defaults(filePath());
    EXPECT_FALSE(QFile::exists(lockOf(filePath())));
    defaults.setInt(u"count", 1);
    defaults.sync();
    EXPECT_EQ(fileText(), "[General]\ncount=1\n");
}

QByteArray lockNaming(qint64 pid)
{
    return QByteArray::number(pid) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n';
}

INSTANTIATE_TEST_SUITE_P(Locks, DefaultsLeftLock,
                         testing::Values(LeftLockCase{"KilledBeforeItWasFilledIn", [] { return QByteArray(); }},
                                         // A restart in a fresh process namespace can be given the
                                         // killed process's id; QSettings then waits on itself.
                                         LeftLockCase{"NamingThisProcess",
                                                      [] { return lockNaming(QCoreApplication::applicationPid()); }},
                                         LeftLockCase{"NamingADeadProcess",
                                                      [] {
                                                          QProcess gone;
                                                          gone.start(QStringLiteral("true"));
                                                          const qint64 pid =
                                                              gone.waitForStarted() ? gone.processId() : 0;
                                                          gone.waitForFinished();
                                                          return lockNaming(pid);
                                                      }}),
                         CaseName());

TEST_F(DefaultsTest, ALockHeldByALiveWriterIsLeftToIt)
{
    QLockFile held(lockOf(filePath()));
    ASSERT_TRUE(held.tryLock(0));
    const Defaults defaults(filePath());
    EXPECT_TRUE(QFile::exists(lockOf(filePath())));
}

// A write waits for the disk and for another writer of the file, here the
// holder of its lock, away from the thread that asked for it: that thread goes
// on and reads the value back meanwhile, and the file has it once the lock
// goes.
TEST_F(DefaultsTest, AWriteWaitingForTheFileLeavesTheAskingThreadFreeAndReachesTheFileOnceItMay)
{
    auto held = std::make_unique<QLockFile>(lockOf(filePath()));
    Defaults defaults(filePath());
    ASSERT_TRUE(held->tryLock(0));
    defaults.setString(u"name", QStringLiteral("first"));

    ASSERT_TRUE(waitForNextTurn());
    EXPECT_EQ(defaults.stringValue(u"name"), QStringLiteral("first"));
    EXPECT_FALSE(fileText().contains("name=first"));
    held.reset();
    EXPECT_TRUE(waitUntil([&] { return fileText().contains("name=first"); })) << fileText().toStdString();
}

TEST_F(DefaultsTest, TwoOnOneFileReadEachOthersWritesAtOnce)
{
    Defaults first(filePath());
    const Defaults second(filePath());
    first.setString(u"name", QStringLiteral("shared"));
    EXPECT_EQ(second.stringValue(u"name"), QStringLiteral("shared"));
    first.remove(u"name");
    EXPECT_FALSE(second.contains(u"name"));
}

struct OwnerOnlyCase {
    std::string name;
    QString file; // inside the test's folder
    std::optional<QFile::Permissions> before;
};

class DefaultsOwnerOnly : public DefaultsTest, public testing::WithParamInterface<OwnerOnlyCase> {};

TEST_P(DefaultsOwnerOnly, AfterAWrite)
{
    const QString path = m_folder.filePath(GetParam().file);
    if (const auto before = GetParam().before) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nkept=1\n");
        file.close();
        ASSERT_TRUE(file.setPermissions(*before));
    }
    {
        Defaults defaults(path);
        defaults.setBool(u"flag", true);
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u) << "the folder is the user's alone";
    EXPECT_EQ(Defaults(path).boolValue(u"flag"), true);
    EXPECT_EQ(Defaults(path).intValue(u"kept"), GetParam().before ? std::optional(1) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DefaultsOwnerOnly,
    testing::Values(OwnerOnlyCase{"MadeWithItsFolder", QStringLiteral("config/settings.ini"), std::nullopt},
                    OwnerOnlyCase{"LeftReadableByAll", QStringLiteral("settings.ini"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther}),
    CaseName());

// Writes one key to the standard settings and reports where they live and what
// they held before the write.
TEST(Probe, StandardDefaults)
{
    if (!runningAsProbe())
        GTEST_SKIP() << "runs only as a child of DefaultsStandardTest";
    Defaults& defaults = Defaults::standard();
    std::printf("path=%s\nheld=%d\n", qPrintable(defaults.filePath()), int(defaults.contains(u"probe")));
    defaults.setBool(u"probe", true);
    struct stat info {};
    ::stat(qPrintable(QFileInfo(defaults.filePath()).path()), &info);
    std::printf("mode=%o\n", unsigned(info.st_mode & 07777));
}

QString probeLine(const ProbeResult& probe, const QString& name)
{
    for (const QString& line : probe.out.split(u'\n'))
        if (line.startsWith(name + u'='))
            return line.mid(name.size() + 1);
    return {};
}

QProcessEnvironment environmentFor(const ScopedHome& home, bool testHost)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TAVRIN_TEST_HOST"));
    if (testHost)
        environment.insert(QStringLiteral("TAVRIN_TEST_HOST"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOME"), home.root());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path("config"));
    environment.insert(QStringLiteral("TMPDIR"), home.path("tmp"));
    return environment;
}

TEST(DefaultsStandardTest, UnderTheTestHostEachProcessGetsAnEmptyPrivateSuiteAwayFromTheUsersSettings)
{
    ScopedHome home;
    ASSERT_TRUE(QDir().mkpath(home.path("tmp")));

    const ProbeResult first = runProbe(QStringLiteral("StandardDefaults"), environmentFor(home, true));
    const ProbeResult second = runProbe(QStringLiteral("StandardDefaults"), environmentFor(home, true));

    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    const QString path = probeLine(first, QStringLiteral("path"));
    EXPECT_TRUE(path.startsWith(home.path("tmp/"))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/com.brindlecove.Tavrin.testhost.ini"))) << path.toStdString();
    EXPECT_NE(probeLine(second, QStringLiteral("path")), path);
    EXPECT_EQ(probeLine(first, QStringLiteral("mode")), QStringLiteral("700"));
    EXPECT_EQ(probeLine(second, QStringLiteral("held")), QStringLiteral("0"));
    EXPECT_FALSE(QFileInfo::exists(home.path("config")));
    EXPECT_TRUE(QDir(home.path("tmp")).isEmpty()) << "the private folder goes with the process";
}

TEST(DefaultsStandardTest, OutsideTheTestHostTheSettingsLiveInTheConfigHome)
{
    ScopedHome home;

    const ProbeResult probe = runProbe(QStringLiteral("StandardDefaults"), environmentFor(home, false));
    QProcessEnvironment noConfigHome = environmentFor(home, false);
    noConfigHome.insert(QStringLiteral("XDG_CONFIG_HOME"), QString());
    const ProbeResult fallback = runProbe(QStringLiteral("StandardDefaults"), noConfigHome);

    ASSERT_EQ(probe.exitCode, 0) << probe.err.toStdString();
    EXPECT_EQ(probeLine(probe, QStringLiteral("path")), home.path("config/com.brindlecove.Tavrin/settings.ini"));
    EXPECT_EQ(Defaults(home.path("config/com.brindlecove.Tavrin/settings.ini")).boolValue(u"probe"), true);
    EXPECT_EQ(probeLine(fallback, QStringLiteral("path")), home.path(".config/com.brindlecove.Tavrin/settings.ini"));
}

TEST(DefaultsStandardTest, ThisTestProcessUsesTheTestHostSuite)
{
    ASSERT_TRUE(TestHost::isRunning()) << "tests run with TAVRIN_TEST_HOST set";
    EXPECT_TRUE(Defaults::standard().filePath().endsWith(QStringLiteral("com.brindlecove.Tavrin.testhost.ini")));
}

} // namespace
