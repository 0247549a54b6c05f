/*
 * Tests how a command-line tool is found: which names are accepted, how the login shell's output
 * is read, which folders are tried after it and how long answers are remembered. The lookup tests
 * put small scripts into a temporary home and ask Tools::locate for them. The current time is an
 * argument, so the expiry of a remembered miss is tested without waiting. Remembered answers
 * outlive a single test, so each home test looks for a name of its own.
 */
#include "text/tools.h"

#include "support/case_name.h"
#include "support/scoped_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A name no other test and no installed tool uses: the lookup remembers
// answers for the life of the process.
QString freshToolName()
{
    // Id128 is 32 hex digits without braces or dashes, so the first 12 keep the result a plain
    // command name that the lookup accepts.
    return QStringLiteral("tavrin-probe-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// Creates missing parent folders as well. A failed ASSERT in here marks the test as failed but
// returns only from this helper, so the caller goes on.
void writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
    file.close();
    // A newly created file has no execute bit; this call alone decides whether the file counts as
    // a tool.
    ASSERT_TRUE(file.setPermissions(permissions));
}

void installTool(const QString& path)
{
    writeFile(path, "#!/bin/sh\nexit 0\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
}

TEST(ToolLookup, FindsShAsAnAbsoluteExecutablePath)
{
    const auto path = Tools::locate(QStringLiteral("sh"), QDateTime::currentDateTimeUtc());
    // Must stop the test on a miss, because the lines below dereference the optional.
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->startsWith(u'/'));
    EXPECT_TRUE(path->endsWith(QStringLiteral("/sh")));
    EXPECT_TRUE(QFileInfo(*path).isExecutable());
}

// The name goes into shell text: anything but a plain command name is refused
// before a shell could run it.
TEST(ToolLookup, RefusesNamesThatAreNotPlainCommandNamesWithoutRunningAnything)
{
    QTemporaryDir scratch;
    const QString marker = scratch.filePath(QStringLiteral("ran"));
    // Several of these would create the marker if a shell evaluated them, through a separator, a
    // substitution, a closing quote or a newline. Others look harmless but are still no command
    // names: "-c" reads as an option, "../sh" and "/bin/sh" are paths, and "ﬁle" starts with a
    // single ligature character instead of "f" and "i".
    const QStringList names{QStringLiteral("a;b"),
                            QStringLiteral("$(x)"),
                            QStringLiteral("-c"),
                            QStringLiteral("$(touch %1)").arg(marker),
                            QStringLiteral("sh;touch %1").arg(marker),
                            QStringLiteral("`touch %1`").arg(marker),
                            QStringLiteral("sh' ; touch '%1").arg(marker),
                            QStringLiteral("sh\ntouch %1").arg(marker),
                            QStringLiteral("a b"),
                            QStringLiteral("../sh"),
                            QStringLiteral("/bin/sh"),
                            QStringLiteral(".."),
                            QStringLiteral("ﬁle"),
                            QString()};
    for (const QString& name : names)
        EXPECT_EQ(Tools::locate(name, QDateTime::currentDateTimeUtc()), std::nullopt) << name.toStdString();
    // An empty answer alone would not show that nothing ran, as a shell could run the text and
    // still print no path.
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(ToolLookup, MissingToolMessageNamesTheLoginShell)
{
    const QString shell = Tools::loginShellName();
    EXPECT_FALSE(shell.isEmpty());
    EXPECT_FALSE(shell.contains(u'/'));
    // The second argument is joined on directly, so it brings its own punctuation. With bash the
    // text reads "git wasn't found on your bash PATH or in the usual folders."
    EXPECT_EQ(Tools::missingToolMessage(QStringLiteral("git"), QStringLiteral(".")),
              QStringLiteral("git wasn't found on your %1 PATH or in the usual folders.").arg(shell));
}

struct OutputCase {
    std::string name;
    QString output;
    // Empty when no line of the output qualifies.
    std::optional<QString> expected;
};

class LastExecutablePath : public testing::TestWithParam<OutputCase> {};

// "%plain" in a row stands for a file that is not executable.
TEST_P(LastExecutablePath, TakesTheLastLineThatIsAnExecutableFile)
{
    QTemporaryDir scratch;
    const QString plain = scratch.filePath(QStringLiteral("plain"));
    writeFile(plain, "#!/bin/sh\n", QFile::ReadOwner | QFile::WriteOwner);
    // The parameter is const and replace() changes the string in place, so it works on a copy.
    const QString output = QString(GetParam().output).replace(QStringLiteral("%plain"), plain);
    EXPECT_EQ(Tools::lastExecutablePath(output), GetParam().expected);
}

// In NonExecutablesPassedOver, read from the end, /usr/bin is a folder, /nonexistent/tool is
// missing and the plain file has no execute bit, which leaves /bin/sh from the first line.
INSTANTIATE_TEST_SUITE_P(
    Table, LastExecutablePath,
    testing::Values(
        OutputCase{"StartUpNoiseBefore", QStringLiteral("Welcome back!\nLast login: today\n/bin/sh\n"),
                   QStringLiteral("/bin/sh")},
        OutputCase{"LaterPathWins", QStringLiteral("/bin/sh\n/usr/bin/env\n"), QStringLiteral("/usr/bin/env")},
        OutputCase{"NonExecutablesPassedOver", QStringLiteral("/bin/sh\n%plain\n/nonexistent/tool\n/usr/bin\n"),
                   QStringLiteral("/bin/sh")},
        OutputCase{"AliasesAndFunctionsPassedOver", QStringLiteral("alias ll='ls -l'\nll\nsh () { :; }\n"),
                   std::nullopt},
        OutputCase{"SpacesAndTabsTrimmed", QStringLiteral("\n\n \t/bin/sh\t \n\n"), QStringLiteral("/bin/sh")},
        OutputCase{"RelativePathPassedOver", QStringLiteral("bin/sh\n"), std::nullopt},
        OutputCase{"Empty", QString(), std::nullopt}),
    CaseName());

// Each test gets a home folder of its own, so the "~" folders and the login
// shell's start-up files are the test's.
class ToolLookupAtHome : public testing::Test {
protected:
    // Full path of this test's tool in a folder under the home: ".local/bin" gives the home's
    // path, "/.local/bin/" and the fresh name.
    QString tool(const QString& folder) const { return m_home.path(folder) + u'/' + m_name; }

    ScopedHome m_home;
    const QString m_name = freshToolName();
    // Taken once, so that times handed to the lookup differ only by the seconds a test adds.
    const QDateTime m_start = QDateTime::currentDateTimeUtc();
};

// Start-up files are the login shell's own; these tests speak bash's.
class ToolLookupWithBashProfile : public ToolLookupAtHome {
protected:
    // Skipping in SetUp keeps the test body from running, so no profile is written that the login
    // shell would not read.
    void SetUp() override
    {
        if (Tools::loginShellName() != QStringLiteral("bash"))
            GTEST_SKIP() << "the login shell is not bash";
    }

    void writeProfile(const QByteArray& content)
    {
        writeFile(m_home.path(QStringLiteral(".bash_profile")), content, QFile::ReadOwner | QFile::WriteOwner);
    }
};

TEST_F(ToolLookupAtHome, SearchesAgainForAToolDeletedSinceItWasFound)
{
    installTool(tool(QStringLiteral(".local/bin")));
    EXPECT_EQ(Tools::locate(m_name, m_start), tool(QStringLiteral(".local/bin")));

    ASSERT_TRUE(QFile::remove(tool(QStringLiteral(".local/bin"))));
    installTool(tool(QStringLiteral(".cargo/bin")));
    // The time is the same as in the first lookup, so expiry can't explain the new answer: a
    // remembered path has to be dropped once its file is gone.
    EXPECT_EQ(Tools::locate(m_name, m_start), tool(QStringLiteral(".cargo/bin")));
}

TEST_F(ToolLookupAtHome, RemembersAMissForAMinuteFromTheTimeGiven)
{
    EXPECT_EQ(Tools::locate(m_name, m_start), std::nullopt);
    installTool(tool(QStringLiteral(".npm-global/bin")));
    // The tool is already installed here, so the miss comes from memory. It holds for less than 60
    // seconds: at 59 it still stands, at 60 the search runs again.
    EXPECT_EQ(Tools::locate(m_name, m_start.addSecs(59)), std::nullopt);
    EXPECT_EQ(Tools::locate(m_name, m_start.addSecs(60)), tool(QStringLiteral(".npm-global/bin")));
}

// The profile prints lines of its own, sets a PATH the usual folders do not
// cover, and defines a function of the tool's name, for which "command -v"
// prints no path.
TEST_F(ToolLookupWithBashProfile, FindsAToolOnThePathTheProfileSets)
{
    // "/etc" is an absolute path that exists but is a folder, so the line must not be taken for
    // the answer. $HOME is left for the shell to expand, and %1 becomes the tool's name.
    writeProfile(QStringLiteral("echo 'Welcome, friend'\necho /etc\n"
                                "PATH=\"$HOME/private-tools:$PATH\"\n%1() { :; }\n")
                     .arg(m_name)
                     .toUtf8());
    installTool(tool(QStringLiteral("private-tools")));
    EXPECT_EQ(Tools::locate(m_name, m_start), tool(QStringLiteral("private-tools")));
}

TEST_F(ToolLookupWithBashProfile, FallsBackToTheUsualFoldersWhenTheShellHangs)
{
    // The shell gives no answer while it sleeps, so the lookup has to stop waiting and find the
    // tool in .local/bin by itself.
    writeProfile("sleep 60\n");
    installTool(tool(QStringLiteral(".local/bin")));
    EXPECT_EQ(Tools::locate(m_name, m_start), tool(QStringLiteral(".local/bin")));
}

} // namespace
