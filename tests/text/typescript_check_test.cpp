/*
 * Checks which TypeScript compiler is used for a file and what is reported when none may be. Most
 * tests build fake compilers in a temporary repository; each reports one fixed issue carrying its
 * label, so comparing results tells which compiler ran. The repository's own compiler is used only
 * when the repository is trusted, otherwise the one passed in as the tools' compiler, and without
 * either plain JavaScript is still parsed by Node. The real compiler must be installed in the
 * tools folder, or SetUp fails the test. A table at the end covers the choice of Node's permission
 * flag.
 */
#include "text/syntax_check_result.h"
#include "text/typescript_check.h"

#include "support/case_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Expected in more cases than a missing folder: also for an untrusted repository that has a
// compiler, and for a path that leads out of the root.
const QString noTypeScript = QStringLiteral(
    "This project has no TypeScript installed (node_modules/typescript), so its TypeScript isn't checked.");
const QString linkedFromOutside =
    QStringLiteral("This project's TypeScript is linked from outside its own node_modules, so it isn't run.");

// Creates missing parent folders; the file is flushed and closed when QFile goes out of scope at
// the end.
void writeProjectFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// A stand-in for a repository's compiler package under `folder`: loading it
// tries to leave `marker` behind, and every file it parses gets one issue on
// line 42 that names `label`, so a result shows which compiler ran.
void writeFakeCompiler(const QString& folder, const QString& label, const QString& marker)
{
    const QString package = folder + QStringLiteral("/node_modules/typescript");
    writeProjectFile(package + QStringLiteral("/package.json"),
                     R"({"name": "typescript", "main": "lib/typescript.js"})");
    // The catch swallows a refused write, so the compiler still loads and reports its label when
    // it has no write access. createSourceFile ignores its arguments, so even a valid text gets
    // the issue. Both placeholders are filled by one arg() call, so a percent sign in the marker's
    // path is not replaced again.
    writeProjectFile(package + QStringLiteral("/lib/typescript.js"),
                     QStringLiteral(R"(try { require('fs').writeFileSync('%1', 'loaded'); } catch (error) {}
module.exports = {
  ScriptKind: { JS: 1, JSX: 2, TS: 3, TSX: 4 },
  ScriptTarget: { Latest: 99 },
  createSourceFile: () => ({
    parseDiagnostics: [{ start: 0, messageText: '%2' }],
    getLineAndCharacterOfPosition: () => ({ line: 41, character: 0 }),
  }),
  flattenDiagnosticMessageText: (text) => text,
};
)")
                         .arg(marker, label)
                         .toUtf8());
}

SyntaxCheckResult fakeResult(const char* label)
{
    return SyntaxCheckResult::issues({{.line = 42, .column = 1, .message = QString::fromUtf8(label)}});
}

class TypeScriptCheckTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        tools = TypeScriptCheck::toolsCompiler();
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on
        // `tools` holding a value.
        ASSERT_TRUE(tools) << "scripts/setup installs the TypeScript compiler into tools/node_modules";
    }

    QString at(const QString& relative) const { return root.filePath(relative); }

    // Fixes the root and leaves the two deciding inputs to the caller. Passing std::nullopt as
    // toolsCompiler plays a machine without a compiler of the tools' own.
    SyntaxCheckResult check(const QString& text, const QString& path, RepositoryTrust trust,
                            const std::optional<QString>& toolsCompiler) const
    {
        return TypeScriptCheck::check(text, path, root.path(), trust, toolsCompiler);
    }

    QTemporaryDir root;
    std::optional<QString> tools;
};

TEST_F(TypeScriptCheckTest, UntrustedRepositorysOwnCompilerAndTscNeverRun)
{
    const QString marker = at(QStringLiteral("compiler-ran"));
    const QString tscMarker = at(QStringLiteral("tsc-ran"));
    writeFakeCompiler(root.path(), QStringLiteral("repository compiler"), marker);
    writeProjectFile(at(QStringLiteral("node_modules/.bin/tsc")),
                     QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(tscMarker).toUtf8());
    // Without the execute bit the script could not start, and its missing marker would prove
    // nothing.
    QFile::setPermissions(at(QStringLiteral("node_modules/.bin/tsc")), QFile::ReadOwner | QFile::ExeOwner);

    EXPECT_EQ(
        check(QStringLiteral("const a: number = 1;\n"), QStringLiteral("src/a.ts"), RepositoryTrust::notTrusted, tools),
        SyntaxCheckResult::issues({}));
    // The repository does have a compiler here, but without trust it counts as not installed.
    EXPECT_EQ(check(QStringLiteral("const a: number = 1;\n"), QStringLiteral("src/a.ts"), RepositoryTrust::notTrusted,
                    std::nullopt),
              SyntaxCheckResult::unavailable(noTypeScript));
    // The same rule through the general entry point. In "let x: number = ;" the semicolon, where
    // the expression should be, is character 17.
    EXPECT_EQ(
        SyntaxCheckResult::check(QStringLiteral("let x: number = ;\n"), QStringLiteral("src/a.ts"), root.path(),
                                 RepositoryTrust::notTrusted),
        SyntaxCheckResult::issues({{.line = 1, .column = 17, .message = QStringLiteral("Expression expected.")}}));
    // A refused write leaves no marker either, so this line adds to the results compared above and
    // does not replace them.
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_FALSE(QFileInfo::exists(tscMarker));
}

TEST_F(TypeScriptCheckTest, TrustedRepositorysCompilerRunsWithoutWriteAccess)
{
    const QString marker = at(QStringLiteral("compiler-ran"));
    writeFakeCompiler(root.path(), QStringLiteral("repository compiler"), marker);
    // The folders a/b/c do not exist, yet the search climbs from them to the root. The
    // repository's compiler is preferred although the tools' one is passed too.
    EXPECT_EQ(check(QStringLiteral("const a = 1;\n"), QStringLiteral("a/b/c/deep.ts"), RepositoryTrust::trusted, tools),
              fakeResult("repository compiler"));
    EXPECT_FALSE(QFileInfo::exists(marker)) << "the permission model lets the compiler read, not write";
}

TEST_F(TypeScriptCheckTest, NestedProjectUsesTheNearestCompiler)
{
    writeFakeCompiler(root.path(), QStringLiteral("outer"), at(QStringLiteral("marker")));
    writeFakeCompiler(at(QStringLiteral("packages/web")), QStringLiteral("inner"), at(QStringLiteral("marker")));
    EXPECT_EQ(check(QStringLiteral("x"), QStringLiteral("packages/web/src/app.tsx"), RepositoryTrust::trusted, tools),
              fakeResult("inner"));
    // packages/api has no compiler, so the search goes on up to the root and does not turn to the
    // neighbouring packages/web.
    EXPECT_EQ(check(QStringLiteral("x"), QStringLiteral("packages/api/main.ts"), RepositoryTrust::trusted, tools),
              fakeResult("outer"));
}

TEST_F(TypeScriptCheckTest, CompilerAboveTheRootIsNotFound)
{
    writeFakeCompiler(root.path(), QStringLiteral("above"), at(QStringLiteral("marker")));
    const QString project = at(QStringLiteral("project"));
    QDir().mkpath(project);
    // Calls the check directly because the fixture's helper would use the outer folder, where the
    // compiler lies, as the root.
    const auto inProject = [&](const QString& text, const QString& path) {
        return TypeScriptCheck::check(text, path, project, RepositoryTrust::trusted, std::nullopt);
    };
    EXPECT_EQ(inProject(QStringLiteral("let a = 1;\n"), QStringLiteral("a.ts")),
              SyntaxCheckResult::unavailable(noTypeScript));
    // JavaScript needs no TypeScript compiler, so the same text is checked and found clean.
    EXPECT_EQ(inProject(QStringLiteral("let a = 1;\n"), QStringLiteral("a.js")), SyntaxCheckResult::issues({}));
    // This path points into the very folder that holds the compiler, but it lies outside the root,
    // so nothing is looked up there.
    EXPECT_EQ(inProject(QStringLiteral("let a = 1;\n"), QStringLiteral("../a.ts")),
              SyntaxCheckResult::unavailable(noTypeScript));
}

TEST_F(TypeScriptCheckTest, CompilerLinkedFromOutsideIsRefusedAndOneLinkedInsideRuns)
{
    const QTemporaryDir outside;
    writeFakeCompiler(outside.path(), QStringLiteral("outside"), at(QStringLiteral("marker")));
    // Creating a link does not create its parent folder, so that has to exist first.
    QDir().mkpath(at(QStringLiteral("app/node_modules")));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("node_modules/typescript")),
                            at(QStringLiteral("app/node_modules/typescript"))));
    // The tools' compiler is passed and would work, but a refused link is reported and not quietly
    // replaced by it.
    EXPECT_EQ(check(QStringLiteral("x"), QStringLiteral("app/main.ts"), RepositoryTrust::trusted, tools),
              SyntaxCheckResult::unavailable(linkedFromOutside));

    writeFakeCompiler(at(QStringLiteral("vendor")), QStringLiteral("vendored"), at(QStringLiteral("marker")));
    QDir().mkpath(at(QStringLiteral("lib/node_modules")));
    ASSERT_TRUE(QFile::link(at(QStringLiteral("vendor/node_modules/typescript")),
                            at(QStringLiteral("lib/node_modules/typescript"))));
    // This link's target, vendor/node_modules/typescript, still lies under the root, so the
    // compiler is run.
    EXPECT_EQ(check(QStringLiteral("x"), QStringLiteral("lib/main.ts"), RepositoryTrust::trusted, tools),
              fakeResult("vendored"));
}

TEST_F(TypeScriptCheckTest, CompilerFileLinkedOutOfItsPackageIsRefused)
{
    const QTemporaryDir outside;
    writeFakeCompiler(outside.path(), QStringLiteral("outside"), at(QStringLiteral("marker")));
    QDir().mkpath(at(QStringLiteral("node_modules/typescript/lib")));
    // The package folder is a real one and only the script in it is a link, so looking at where
    // the folder leads would not be enough.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("node_modules/typescript/lib/typescript.js")),
                            at(QStringLiteral("node_modules/typescript/lib/typescript.js"))));
    EXPECT_EQ(check(QStringLiteral("x"), QStringLiteral("main.ts"), RepositoryTrust::trusted, tools),
              SyntaxCheckResult::unavailable(linkedFromOutside));
}

TEST_F(TypeScriptCheckTest, UpperCaseTsxIsParsedAsTsx)
{
    const QString jsx = QStringLiteral("export const App = () => <div className=\"a\">hi</div>;\n");
    EXPECT_EQ(check(jsx, QStringLiteral("src/App.TSX"), RepositoryTrust::notTrusted, tools),
              SyntaxCheckResult::issues({}));
    EXPECT_EQ(check(jsx, QStringLiteral("src/App.Jsx"), RepositoryTrust::notTrusted, tools),
              SyntaxCheckResult::issues({}));
    // The counter-check: read as plain TypeScript, the same text must give issues, which shows
    // that the two clean results depend on the file's ending. The messages are the compiler's own,
    // so only their presence is asked for.
    const SyntaxCheckResult asTs = check(jsx, QStringLiteral("src/App.ts"), RepositoryTrust::notTrusted, tools);
    ASSERT_EQ(asTs.kind(), SyntaxCheckResult::Kind::issues);
    EXPECT_FALSE(asTs.issueList().isEmpty());
}

TEST_F(TypeScriptCheckTest, ColumnsCountUtf16Units)
{
    const SyntaxCheckResult result = check(QStringLiteral("const s = '\U0001F600';\nlet x = ;\n"),
                                           QStringLiteral("a.mts"), RepositoryTrust::notTrusted, tools);
    EXPECT_EQ(result,
              SyntaxCheckResult::issues({{.line = 2, .column = 9, .message = QStringLiteral("Expression expected.")}}));
}

TEST_F(TypeScriptCheckTest, WithoutAnyCompilerJavaScriptIsParsedByNode)
{
    EXPECT_EQ(check(QStringLiteral("export const a = 1;\n"), QStringLiteral("ok.mjs"), RepositoryTrust::notTrusted,
                    std::nullopt),
              SyntaxCheckResult::issues({}));
    const SyntaxCheckResult broken = check(QStringLiteral("const a = 1;\nlet = ;\n"), QStringLiteral("Broken.MJS"),
                                           RepositoryTrust::notTrusted, std::nullopt);
    // Node stops at the first syntax error, so there is one issue. The assertion also guards the
    // indexing below.
    ASSERT_EQ(broken.issueList().size(), 1) << broken.reason().toStdString();
    EXPECT_EQ(broken.issueList()[0].line, 2);
    // On this route only the line is known, so the column stays empty.
    EXPECT_EQ(broken.issueList()[0].column, std::nullopt);
    EXPECT_TRUE(broken.issueList()[0].message.startsWith(u"SyntaxError: "));
    // Node can't parse JSX, so a .jsx file without a compiler is reported as not checked, not as
    // broken.
    EXPECT_EQ(check(QStringLiteral("const a = <b/>;\n"), QStringLiteral("view.jsx"), RepositoryTrust::notTrusted,
                    std::nullopt),
              SyntaxCheckResult::unavailable(noTypeScript));
}

struct FlagCase {
    std::string name;
    // Text as Node prints it, so surrounding white space and a leading "v" are allowed.
    QString version;
    // Empty when the version has no such flag or can't be read.
    std::optional<QString> flag;
};

class NodePermissionFlag : public testing::TestWithParam<FlagCase> {};

TEST_P(NodePermissionFlag, FollowsTheMajorVersion)
{
    EXPECT_EQ(TypeScriptCheck::permissionFlag(GetParam().version), GetParam().flag);
}

// The flag depends on the number before the first dot: 18 gives none, 20 and 21 the experimental
// spelling, 22 and 24 the plain one. 99999999999 does not fit a 32-bit int and counts as
// unreadable, not as a very new version.
INSTANTIATE_TEST_SUITE_P(Table, NodePermissionFlag,
                         testing::Values(FlagCase{"Node18", "v18.19.0\n", std::nullopt},
                                         FlagCase{"Node20", "v20.11.1\n", "--experimental-permission"},
                                         FlagCase{"Node21", "v21.7.3", "--experimental-permission"},
                                         FlagCase{"Node22", "v22.1.0\n", "--permission"},
                                         FlagCase{"Node24WithoutV", " 24.0.0 ", "--permission"},
                                         FlagCase{"SeveralVs", "vv20.0.0", "--experimental-permission"},
                                         FlagCase{"Empty", "", std::nullopt},
                                         FlagCase{"NotAVersion", "node: not found", std::nullopt},
                                         FlagCase{"HugeNumber", "v99999999999.0.0", std::nullopt}),
                         CaseName());

} // namespace
