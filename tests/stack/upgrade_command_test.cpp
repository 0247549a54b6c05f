/*
 * Turns upgrade steps into shell lines and checks them twice: as text, and by running them through
 * a real shell with stub tools that report the words they received. The second check shows that
 * the quoting means what it should, whatever its spelling. Names or versions that a tool could
 * take for an option are refused with an error, and a batch containing one gives no line. Batches
 * gather one registry's cards into a single command where its tool allows that.
 */
#include "stack/card_package.h"
#include "stack/upgrade_command.h"
#include "support/case_name.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs a line with `sh -c` where every package manager is a stub that prints
// its own name and argument words, each ended by a NUL, and gives those words.
class StubTools {
public:
    StubTools()
    {
        for (const QString& tool : {u"npm"_s, u"pip"_s, u"composer"_s, u"bundle"_s, u"cargo"_s, u"dotnet"_s, u"go"_s}) {
            QFile stub(m_folder.filePath(tool));
            EXPECT_TRUE(stub.open(QIODevice::WriteOnly));
            // The shell expansion strips the folder from the stub's path, leaving the tool's name.
            // The quoted argument list keeps each word whole, and printf repeats its format for
            // each of them. A NUL ends each word because it cannot occur inside an argument,
            // whereas blanks and line breaks can.
            stub.write("#!/bin/sh\nprintf '%s\\0' \"${0##*/}\" \"$@\"\n");
            // Closing first puts the script on disk before it is made executable and run.
            stub.close();
            stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    // Gives the words as the tool saw them, with the tool's name first.
    QStringList wordsOf(const QString& line) const
    {
        QProcess shell;
        // The environment starts empty and its PATH holds the stub folder alone, so no installed
        // package manager can be run. A stray command such as rm is not found either, and makes
        // the exit code nonzero.
        QProcessEnvironment environment;
        environment.insert(u"PATH"_s, m_folder.path());
        shell.setProcessEnvironment(environment);
        shell.start(u"/bin/sh"_s, {u"-c"_s, line});
        EXPECT_TRUE(shell.waitForFinished(10000));
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
        // Since each word ends with a NUL, the split leaves one empty piece after the last one,
        // which is removed: two words give three pieces.
        QStringList words = QString::fromUtf8(shell.readAllStandardOutput()).split(QChar(0));
        words.removeLast();
        return words;
    }

private:
    // The stubs are deleted together with this object, so it has to live until the shell has
    // finished.
    QTemporaryDir m_folder;
};

// The line is the exact text expected, and the words are what the shell should make of it.
struct CommandCase {
    const char* name;
    QString registry;
    QString package;
    QString to;
    QString line;
    QStringList words;
};

class UpgradeCommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(UpgradeCommandTest, ReachesTheToolAsTheIntendedWords)
{
    const CommandCase& c = GetParam();
    // The installed version 0.1.0 is passed along but appears in none of the expected lines.
    const auto line = UpgradeCommand::command(UpgradeStep{c.package, u"0.1.0"_s, c.to, {}}, c.registry);
    // Without a line there is nothing to run, so the test stops here and prints the refusal.
    ASSERT_TRUE(line) << qPrintable(line.error().message());
    EXPECT_EQ(*line, c.line);
    EXPECT_EQ(StubTools().wordsOf(*line), c.words);
}

// A range such as >=2 <3 needs quotes, or the shell would take its signs as redirections. The
// version it's\2 is written in pieces: quoted it, an escaped quote, quoted s, an escaped
// backslash, quoted 2, which the shell joins again. Bundler's line carries no version. Go versions
// need a leading v, which is added to 1.2.3 and not doubled on v1.2.3.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpgradeCommandTest,
    testing::Values(CommandCase{"Npm",
                                u"npm"_s,
                                u"acme-lib"_s,
                                u"2.1.0"_s,
                                u"npm install acme-lib@2.1.0"_s,
                                {u"npm"_s, u"install"_s, u"acme-lib@2.1.0"_s}},
                    CommandCase{"NpmScoped",
                                u"npm"_s,
                                u"@acme/lib"_s,
                                u"2.1.0"_s,
                                u"npm install @acme/lib@2.1.0"_s,
                                {u"npm"_s, u"install"_s, u"@acme/lib@2.1.0"_s}},
                    CommandCase{"NpmEmptyTarget",
                                u"npm"_s,
                                u"acme-lib"_s,
                                u""_s,
                                u"npm install acme-lib@"_s,
                                {u"npm"_s, u"install"_s, u"acme-lib@"_s}},
                    CommandCase{"NpmRangeWithBlank",
                                u"npm"_s,
                                u"acme"_s,
                                u">=2 <3"_s,
                                u"npm install 'acme@>=2 <3'"_s,
                                {u"npm"_s, u"install"_s, u"acme@>=2 <3"_s}},
                    CommandCase{"Pip",
                                u"pypi"_s,
                                u"acme-lib"_s,
                                u"2.1.0"_s,
                                u"pip install acme-lib==2.1.0"_s,
                                {u"pip"_s, u"install"_s, u"acme-lib==2.1.0"_s}},
                    CommandCase{"ComposerCaret",
                                u"packagist"_s,
                                u"acme/lib"_s,
                                u"^2.0"_s,
                                u"composer require 'acme/lib:^2.0'"_s,
                                {u"composer"_s, u"require"_s, u"acme/lib:^2.0"_s}},
                    CommandCase{"Bundle",
                                u"rubygems"_s,
                                u"acme-lib"_s,
                                u"2.1.0"_s,
                                u"bundle update acme-lib"_s,
                                {u"bundle"_s, u"update"_s, u"acme-lib"_s}},
                    CommandCase{"Cargo",
                                u"cargo"_s,
                                u"acme-lib"_s,
                                u"2.1.0"_s,
                                u"cargo update -p acme-lib --precise 2.1.0"_s,
                                {u"cargo"_s, u"update"_s, u"-p"_s, u"acme-lib"_s, u"--precise"_s, u"2.1.0"_s}},
                    CommandCase{"CargoQuotedVersion",
                                u"cargo"_s,
                                u"acme"_s,
                                u"2.1.0 ; rm x"_s,
                                u"cargo update -p acme --precise '2.1.0 ; rm x'"_s,
                                {u"cargo"_s, u"update"_s, u"-p"_s, u"acme"_s, u"--precise"_s, u"2.1.0 ; rm x"_s}},
                    CommandCase{"Dotnet",
                                u"nuget"_s,
                                u"Acme.Lib"_s,
                                u"2.1.0"_s,
                                u"dotnet add package Acme.Lib --version 2.1.0"_s,
                                {u"dotnet"_s, u"add"_s, u"package"_s, u"Acme.Lib"_s, u"--version"_s, u"2.1.0"_s}},
                    CommandCase{"DotnetVersionWithQuoteAndBackslash",
                                u"nuget"_s,
                                u"Acme"_s,
                                u"it's\\2"_s,
                                u"dotnet add package Acme --version 'it'\\''s'\\\\'2'"_s,
                                {u"dotnet"_s, u"add"_s, u"package"_s, u"Acme"_s, u"--version"_s, u"it's\\2"_s}},
                    CommandCase{"GoGetsAV",
                                u"go"_s,
                                u"example.com/acme/lib"_s,
                                u"1.2.3"_s,
                                u"go get example.com/acme/lib@v1.2.3"_s,
                                {u"go"_s, u"get"_s, u"example.com/acme/lib@v1.2.3"_s}},
                    CommandCase{"GoKeepsItsV",
                                u"go"_s,
                                u"example.com/acme/lib"_s,
                                u"v1.2.3"_s,
                                u"go get example.com/acme/lib@v1.2.3"_s,
                                {u"go"_s, u"get"_s, u"example.com/acme/lib@v1.2.3"_s}}),
    CaseName{});

// For a registry without a known tool the result is a name and version to copy, not a command. NPM
// in capitals counts as such a registry, and there a name with a blank is quoted, while the npm
// rules would refuse it.
TEST(UpgradeCommandTest, OtherRegistriesGetTheBareQuotedWord)
{
    EXPECT_EQ(UpgradeCommand::command(UpgradeStep{u"acme-lib"_s, {}, u"2.1.0"_s, {}}, u"wordpress"_s),
              u"acme-lib@2.1.0"_s);
    EXPECT_EQ(UpgradeCommand::command(UpgradeStep{u"acme lib"_s, {}, u"2.1.0"_s, {}}, u"NPM"_s), u"'acme lib@2.1.0'"_s);
}

// The kind tells whether the name or the version was at fault.
struct RefusalCase {
    const char* name;
    QString registry;
    QString package;
    QString to;
    StackError::Kind kind;
};

class UpgradeCommandRefusalTest : public testing::TestWithParam<RefusalCase> {};

// The same input goes through the single command and the batch. The former explains the refusal,
// the latter just returns nothing, so a bad card cannot slip into a longer line.
TEST_P(UpgradeCommandRefusalTest, PutsNothingOnALine)
{
    const RefusalCase& c = GetParam();
    const auto line = UpgradeCommand::command(UpgradeStep{c.package, {}, c.to, {}}, c.registry);
    ASSERT_FALSE(line) << qPrintable(*line);
    EXPECT_EQ(line.error().kind, c.kind);
    const CardPackage card{.name = c.package, .registry = c.registry, .to = c.to};
    EXPECT_EQ(UpgradeCommand::batchCommand({card}, c.registry), std::nullopt);
}

// Quotes would not help against a leading dash, since the shell removes them and the tool still
// sees an option. Cargo and dotnet take the version as a word of its own, so it is checked like
// the name. Blanks, quotes and semicolons in npm or pip names are refused rather than quoted, and
// a Composer name must include its vendor.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpgradeCommandRefusalTest,
    testing::Values(
        RefusalCase{"CargoNameOption", u"cargo"_s, u"--config=x"_s, u"1.0.0"_s, StackError::Kind::refusedName},
        RefusalCase{"CargoVersionOption", u"cargo"_s, u"acme"_s, u"--offline"_s, StackError::Kind::refusedVersion},
        RefusalCase{"NugetVersionOption", u"nuget"_s, u"Acme"_s, u"-s"_s, StackError::Kind::refusedVersion},
        RefusalCase{"RubyNameOption", u"rubygems"_s, u"--all"_s, u"1.0"_s, StackError::Kind::refusedName},
        RefusalCase{"NpmNameWithBlank", u"npm"_s, u"acme lib"_s, u"1.0"_s, StackError::Kind::refusedName},
        RefusalCase{"NpmNameWithQuote", u"npm"_s, u"it's"_s, u"1.0"_s, StackError::Kind::refusedName},
        RefusalCase{"PipNameWithSemicolon", u"pypi"_s, u"acme;rm"_s, u"1.0"_s, StackError::Kind::refusedName},
        RefusalCase{"ComposerWithoutVendor", u"packagist"_s, u"lib"_s, u"1.0"_s, StackError::Kind::refusedName},
        RefusalCase{"GoNameOption", u"go"_s, u"-modfile=x"_s, u"1.0"_s, StackError::Kind::refusedName},
        RefusalCase{"OtherRegistryOption", u"wordpress"_s, u"-x"_s, u"1.0"_s, StackError::Kind::refusedName}),
    CaseName{});

// Cards of other registries are passed over, the given order is kept, and react, listed twice, is
// not merged into one word.
TEST(UpgradeCommandTest, BatchTakesTheRegistrysCardsWithATarget)
{
    const QList<CardPackage> cards{
        {.name = u"react"_s, .registry = u"npm"_s, .to = u"19.0.0"_s},
        {.name = u"flask"_s, .registry = u"pypi"_s, .to = u"3.0.0"_s},
        {.name = u"vue"_s, .registry = u"npm"_s, .to = u""_s},
        {.name = u"@acme/lib"_s, .registry = u"npm"_s, .to = u"^2"_s},
        {.name = u"react"_s, .registry = u"npm"_s, .to = u"19.0.0"_s},
    };
    const std::optional<QString> npm = UpgradeCommand::batchCommand(cards, u"npm"_s);
    // Quoting is decided word by word: the caret puts quotes around the scoped package and leaves
    // its neighbours bare.
    EXPECT_EQ(npm, u"npm install react@19.0.0 '@acme/lib@^2' react@19.0.0"_s);
    EXPECT_EQ(StubTools().wordsOf(*npm),
              (QStringList{u"npm"_s, u"install"_s, u"react@19.0.0"_s, u"@acme/lib@^2"_s, u"react@19.0.0"_s}));
    EXPECT_EQ(UpgradeCommand::batchCommand(cards, u"pypi"_s), u"pip install flask==3.0.0"_s);
    // No card belongs to cargo, and the answer is no line at all rather than a command without
    // packages.
    EXPECT_EQ(UpgradeCommand::batchCommand(cards, u"cargo"_s), std::nullopt);

    const QList<CardPackage> crates{{.name = u"serde"_s, .registry = u"cargo"_s, .to = u"1.0.1"_s},
                                    {.name = u"rand"_s, .registry = u"cargo"_s, .to = u"0.9.0"_s}};
    // Cargo's --precise takes one version for one package, so a single crate gives a line while
    // two crates cannot share one and give none.
    EXPECT_EQ(UpgradeCommand::batchCommand(crates.first(1), u"cargo"_s), u"cargo update -p serde --precise 1.0.1"_s);
    EXPECT_EQ(UpgradeCommand::batchCommand(crates, u"cargo"_s), std::nullopt);
}

// Letters, digits and the signs used in ordinary package words stay bare, which keeps common
// commands readable. A dash inside acme-lib is fine, but a dash or plus at the start brings
// quotes, as do a caret and a letter outside ASCII.
TEST(UpgradeCommandTest, ShellQuoteLeavesPlainWordsBare)
{
    for (const QString& bare : {u"acme-lib@2.1.0"_s, u"@acme/lib@2.1.0"_s, u"acme==2.1.0"_s, u"acme/lib:2.1.0"_s})
        EXPECT_EQ(UpgradeCommand::shellQuote(bare), bare);
    EXPECT_EQ(UpgradeCommand::shellQuote(u"acme/lib:^2.0"), u"'acme/lib:^2.0'"_s);
    EXPECT_EQ(UpgradeCommand::shellQuote(u"-rf"), u"'-rf'"_s);
    EXPECT_EQ(UpgradeCommand::shellQuote(u"+x"), u"'+x'"_s);
    EXPECT_EQ(UpgradeCommand::shellQuote(u""), u"''"_s);
    EXPECT_EQ(UpgradeCommand::shellQuote(u"é"), u"'é'"_s);
}

} // namespace
