/*
 * Checks how a file path is matched to a language server, how a project's own TypeScript is
 * classified, and which command a launch ends up with. The first two suites are tables, each run
 * through one parameterised test. The project tests lay out a scratch node_modules tree and ask
 * what is found in it. The launch tests build on that fixture and add an installer whose installs
 * fail, so an executable exists only where a test or SetUp has written a file for it.
 */
#include "lsp/language_server_launch.h"
#include "lsp/language_server_spec.h"

#include "support/case_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "scratch_file.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace Qt::StringLiterals;
using Tool = LanguageToolInstaller::Tool;
using Kind = LanguageServerSpec::ProjectTypeScript::Kind;

namespace {

struct MatchCase {
    std::string name;
    QString path;
    std::optional<QString> id;
    QString languageID;
};

class LanguageServerSpecMatching : public testing::TestWithParam<MatchCase> {};

TEST_P(LanguageServerSpecMatching, ChoosesByTheLowerCasedExtension)
{
    const MatchCase& row = GetParam();
    const auto match = LanguageServerSpec::matching(row.path);
    // Stops the row on a mismatch, because the block below dereferences row.id, which is known to
    // hold a value only once this has passed.
    ASSERT_EQ(match.has_value(), row.id.has_value());
    if (match) {
        EXPECT_EQ(match->spec->id.toStdString(), row.id->toStdString());
        EXPECT_EQ(match->languageID.toStdString(), row.languageID.toStdString());
    }
}

// The paths are plain text and no such files are created. In types.d.ts only the last part, ts,
// decides. In v1.2/README the last dot belongs to the folder, so taking what follows it in the
// whole path would give 2/README instead of no extension.
INSTANTIATE_TEST_SUITE_P(
    Table, LanguageServerSpecMatching,
    testing::Values(MatchCase{"UpperCaseTsx", u"src/Main.TSX"_s, u"typescript"_s, u"typescriptreact"_s},
                    MatchCase{"DeclarationFile", u"types.d.ts"_s, u"typescript"_s, u"typescript"_s},
                    MatchCase{"ModuleJavaScript", u"/abs/x.mjs"_s, u"typescript"_s, u"javascript"_s},
                    MatchCase{"Jsx", u"a.jsx"_s, u"typescript"_s, u"javascriptreact"_s},
                    MatchCase{"Scss", u"theme.scss"_s, u"css"_s, u"scss"_s},
                    MatchCase{"Htm", u"index.htm"_s, u"html"_s, u"html"_s},
                    MatchCase{"Php", u"web/Index.PHP"_s, u"php"_s, u"php"_s},
                    MatchCase{"NoExtension", u"Makefile"_s, std::nullopt, {}},
                    MatchCase{"EmptyExtension", u"notes."_s, std::nullopt, {}},
                    MatchCase{"DotOnlyInAFolder", u"v1.2/README"_s, std::nullopt, {}},
                    MatchCase{"UnknownExtension", u"main.rs"_s, std::nullopt, {}}),
    CaseName{});

struct VersionCase {
    std::string name;
    QByteArray manifest;
    bool native;
};

class LanguageServerSpecNativeVersion : public testing::TestWithParam<VersionCase> {};

// The number is read whole and must open a JSON string: 10.0.0 counts as native though its first
// digit is 1, while ^7.0.0 starts with a sign and the bare number 7 is no string. A manifest that
// is no object, or no JSON, gives false.
TEST_P(LanguageServerSpecNativeVersion, ReadsTheLeadingNumberOfTheVersion)
{
    QTemporaryDir package;
    ASSERT_TRUE(writeScratchFile(package.filePath(u"package.json"_s), GetParam().manifest));
    EXPECT_EQ(LanguageServerSpec::isNativeTypeScript(package.path()), GetParam().native);
}

INSTANTIATE_TEST_SUITE_P(Table, LanguageServerSpecNativeVersion,
                         testing::Values(VersionCase{"Seven", R"({"version":"7.0.2"})", true},
                                         VersionCase{"PreRelease", R"({"version":"7.1.0-dev"})", true},
                                         VersionCase{"Ten", R"({"version":"10.0.0"})", true},
                                         VersionCase{"Six", R"({"version":"6.9.3"})", false},
                                         VersionCase{"Range", R"({"version":"^7.0.0"})", false},
                                         VersionCase{"Tag", R"({"version":"latest"})", false},
                                         VersionCase{"Number", R"({"version":7})", false},
                                         VersionCase{"BareValue", R"("7.0.0")", false},
                                         VersionCase{"NotJson", "{version", false}),
                         CaseName{});

class LanguageServerSpecProject : public testing::Test {
protected:
    QString path(const QString& relative) const { return root.filePath(relative); }
    // An ASSERT in a void helper leaves only the helper, so a failed write is recorded but the
    // calling test runs on. Version 7.0.2 is one the table above counts as native.
    void nativePackage()
    {
        ASSERT_TRUE(writeScratchFile(path(u"node_modules/typescript/package.json"_s), R"({"version":"7.0.2"})"));
    }

    QTemporaryDir root;
};

// Both signs of a native compiler are in place, the version and an executable bin/tsc, and still
// lib/tsserver.js decides. The path stays empty for this kind.
TEST_F(LanguageServerSpecProject, TsserverWinsWhateverTheVersion)
{
    nativePackage();
    ASSERT_TRUE(writeScratchFile(path(u"node_modules/typescript/bin/tsc"_s), "", true));
    ASSERT_TRUE(writeScratchFile(path(u"node_modules/typescript/lib/tsserver.js"_s), ""));
    EXPECT_EQ(LanguageServerSpec::projectTypeScript(root.path()),
              (LanguageServerSpec::ProjectTypeScript{Kind::tsserver, {}}));
}

TEST_F(LanguageServerSpecProject, NativePackagePrefersThePlatformCompiler)
{
    nativePackage();
    ASSERT_TRUE(writeScratchFile(path(u"node_modules/typescript/bin/tsc"_s), "", true));
    EXPECT_EQ(LanguageServerSpec::projectTypeScript(root.path()),
              (LanguageServerSpec::ProjectTypeScript{Kind::native, path(u"node_modules/typescript/bin/tsc"_s)}));
    // bin/tsc stays where it is, so the changed answer comes from the order of preference. It also
    // shows that the second call looks at the folder anew. The package name carries the platform,
    // here linux-x64.
    ASSERT_TRUE(writeScratchFile(path(u"node_modules/@typescript/typescript-linux-x64/lib/tsc"_s), "", true));
    EXPECT_EQ(LanguageServerSpec::projectTypeScript(root.path()),
              (LanguageServerSpec::ProjectTypeScript{
                  Kind::native, path(u"node_modules/@typescript/typescript-linux-x64/lib/tsc"_s)}));
}

TEST_F(LanguageServerSpecProject, NativePackageWithoutExecutablesIsNone)
{
    nativePackage();
    ASSERT_TRUE(writeScratchFile(path(u"node_modules/typescript/bin/tsc"_s), "")); // not executable
    EXPECT_EQ(LanguageServerSpec::projectTypeScript(root.path()), std::nullopt);
}

// The launch against an installer whose TypeScript compiler is already in
// place and whose npm installs all fail.
class LanguageServerLaunchTest : public LanguageServerSpecProject {
protected:
    void SetUp() override { ASSERT_TRUE(writeScratchFile(installedCompiler, "", true)); }

    auto locate(const LanguageServerSpec& spec, RepositoryTrust trust)
    {
        return LanguageServerLaunch::locate(
            spec, root.path(), installer, [this] { ++fetches; }, trust);
    }

    // Tests pick specs by position: 0 has to stay the TypeScript one and 2 the one that runs
    // vscode-css-language-server, or they launch something else.
    const LanguageServerSpec& typescript = LanguageServerSpec::all()[0];
    // Members are initialised in the order they are declared, and the next ones depend on it: the
    // installer takes the path of tools, and installedCompiler asks the installer.
    QTemporaryDir tools;
    LanguageToolInstaller installer{tools.path(), LanguageToolInstaller::Pins::fromResources(), {}, [](const QString&) {
                                        return LanguageToolInstaller::Result<void>(
                                            std::unexpected(LanguageToolInstaller::Failure::install(u"offline"_s)));
                                    }};
    const QString installedCompiler = installer.executable(Tool::typescript, u"tsc"_s);
    std::atomic<int> fetches = 0;
};

TEST_F(LanguageServerLaunchTest, ATrustedProjectsNativeCompilerStartsWithoutInstalling)
{
    nativePackage();
    ASSERT_TRUE(writeScratchFile(path(u"node_modules/typescript/bin/tsc"_s), "", true));
    const auto launch = locate(typescript, RepositoryTrust::trusted);
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->executable, path(u"node_modules/typescript/bin/tsc"_s));
    EXPECT_EQ(launch->arguments, (QStringList{u"--lsp"_s, u"--stdio"_s}));
    EXPECT_TRUE(launch->initializationOptions.isNull());
    // The colon shows that the compiler's folder is a whole entry of PATH, and the first one, not
    // just the start of a longer folder name.
    EXPECT_TRUE(launch->environment.value(u"PATH"_s).startsWith(path(u"node_modules/typescript/bin:"_s)));
    EXPECT_EQ(fetches, 0);
}

// The files are those of the test before; only the trust differs, and it turns the choice to the
// installer's compiler.
TEST_F(LanguageServerLaunchTest, AnUntrustedProjectsOwnCompilerNeverRuns)
{
    nativePackage();
    ASSERT_TRUE(writeScratchFile(path(u"node_modules/typescript/bin/tsc"_s), "", true));
    const auto launch = locate(typescript, RepositoryTrust::notTrusted);
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->executable, installedCompiler);
    EXPECT_EQ(fetches, 0);
}

TEST_F(LanguageServerLaunchTest, ATsserverProjectFallsBackToTheInstalledCompilerWhenItsServerCantBeHad)
{
    ASSERT_TRUE(writeScratchFile(path(u"node_modules/typescript/lib/tsserver.js"_s), ""));
    const auto launch = locate(typescript, RepositoryTrust::trusted);
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->executable, installedCompiler);
    EXPECT_EQ(launch->arguments, (QStringList{u"--lsp"_s, u"--stdio"_s}));
    EXPECT_TRUE(launch->initializationOptions.isNull());
    // The attempt to fetch the separate server is announced once and fails as offline. That
    // failure isn't returned, since the compiler from SetUp can stand in.
    EXPECT_EQ(fetches, 1);
}

TEST_F(LanguageServerLaunchTest, ATsserverProjectGetsTheSeparateServerWithTheOptions)
{
    ASSERT_TRUE(writeScratchFile(path(u"node_modules/typescript/lib/tsserver.js"_s), ""));
    const QString server = installer.executable(Tool::typescriptLegacy, u"typescript-language-server"_s);
    // With the file already at the installer's path the failing install doesn't matter. This
    // server takes only --stdio and gets the spec's options, while the native compiler takes --lsp
    // too and gets none.
    ASSERT_TRUE(writeScratchFile(server, "", true));
    const auto launch = locate(typescript, RepositoryTrust::trusted);
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->executable, server);
    EXPECT_EQ(launch->arguments, QStringList{u"--stdio"_s});
    EXPECT_EQ(launch->initializationOptions, typescript.initializationOptions);
}

TEST_F(LanguageServerLaunchTest, OtherServersReportTheirInstallFailureAfterSayingTheyFetch)
{
    const auto launch = locate(LanguageServerSpec::all()[2], RepositoryTrust::trusted);
    ASSERT_FALSE(launch);
    EXPECT_EQ(launch.error().message().toStdString(), "npm couldn't install it (offline).");
    EXPECT_EQ(fetches, 1);

    const QString css = installer.executable(Tool::web, u"vscode-css-language-server"_s);
    ASSERT_TRUE(writeScratchFile(css, "", true));
    const auto installed = locate(LanguageServerSpec::all()[2], RepositoryTrust::trusted);
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->executable, css);
    EXPECT_EQ(installed->arguments, QStringList{u"--stdio"_s});
    // Still 1 from the first call: with the executable in place the launch succeeds without
    // another fetch.
    EXPECT_EQ(fetches, 1);
}

} // namespace
