/*
 * Runs short source texts through SyntaxCheckResult::check, with an empty or nearly empty
 * temporary folder as the repository root, and compares what comes back. A result is either a list
 * of issues, empty for a clean file, or "unavailable" with a reason to show. The table covers
 * clean and broken texts for each language in it; the single tests below it cover cases that need
 * files, environment variables or a missing tool. The real tools must be installed for the table
 * to pass, while the Swift test needs swiftc to be absent.
 */
#include "text/scratch_folder.h"
#include "text/syntax_check_result.h"
#include "text/tool_syntax_check.h"
#include "text/tools.h"

#include "support/case_name.h"
#include "support/scoped_home.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks of the real tools, through the dispatch. Issue positions are those
// the installed tools name; the check adds nothing but the reading.
struct ToolCase {
    std::string name;
    // Selects the language by its ending, in any case: "Setup.ZSH" is expected to be read as zsh.
    // The table's test never creates the file; the check works from the text it is handed.
    QString path;
    QString text;
    // The lines of the issues expected, in order; empty for a clean file.
    QList<int> lines;
    // The first issue's column, where the tool names one.
    std::optional<int> column;
};

// Shares its name with what tool_syntax_check.h declares and hides it inside this namespace, which
// is why a direct call below has to be written with a leading "::".
class ToolSyntaxCheck : public testing::TestWithParam<ToolCase> {};

TEST_P(ToolSyntaxCheck, FindsTheToolsComplaintsOnTheirLines)
{
    const ToolCase& row = GetParam();
    const QTemporaryDir root;
    const SyntaxCheckResult result =
        SyntaxCheckResult::check(row.text, row.path, root.path(), RepositoryTrust::notTrusted);
    // A clean file has the kind "issues" too, with an empty list. A tool that is not installed
    // therefore stops the row here and prints the reason, instead of passing as clean.
    ASSERT_EQ(result.kind(), SyntaxCheckResult::Kind::issues) << result.reason().toStdString();
    const QList<SyntaxIssue> issues = result.issueList();
    QList<int> lines;
    for (const SyntaxIssue& issue : issues) {
        lines.append(issue.line);
        EXPECT_FALSE(issue.message.isEmpty());
        EXPECT_EQ(issue.severity, SyntaxIssue::Severity::error);
        EXPECT_EQ(issue.endLine, std::nullopt);
    }
    EXPECT_EQ(lines, row.lines) << (issues.isEmpty() ? "" : issues[0].message.toStdString());
    // A clean row has no first element to read, so the column is compared only when there is an
    // issue.
    if (!issues.isEmpty()) {
        EXPECT_EQ(issues[0].column, row.column);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ToolSyntaxCheck,
    testing::Values(
        ToolCase{"PythonClean", "app/main.py", "def f():\n    return '\u00e9'\n", {}, std::nullopt},
        ToolCase{"PythonUnterminatedString", "main.py", "x = 1\ns = 'abc\n", {2}, 5},
        ToolCase{"RubyClean", "lib/a.rb", "puts 1\n", {}, std::nullopt},
        ToolCase{"RubyMissingEnd", "a.rb", "def x\n  puts 1\n", {2}, std::nullopt},
        ToolCase{"PhpClean", "index.php", "<?php\necho 1;\n", {}, std::nullopt},
        ToolCase{"PhpMissingSemicolonIsReportedOnce", "index.php", "<?php\necho 1\necho 2;\n", {3}, std::nullopt},
        ToolCase{"BashClean", "run.sh", "echo hi\n", {}, std::nullopt},
        ToolCase{"BashStrayFi", "run.bash", "echo 1\n\nfi\n", {3, 3}, std::nullopt},
        ToolCase{"ZshClean", "x.zsh", "echo hi\n", {}, std::nullopt},
        ToolCase{"ZshStrayParenthesis", "Setup.ZSH", "echo 1\necho )\n", {2}, std::nullopt},
        ToolCase{"GoClean", "main.go", "package main\n\nfunc main() {}\n", {}, std::nullopt},
        ToolCase{"GoBadExpression", "main.go", "package main\n\nfunc main() {\n\tx := )\n}\n", {4, 5, 5, 5}, 7},
        ToolCase{"YamlClean", "ci.yml", "a: 1\nb: [1, 2]\n", {}, std::nullopt},
        ToolCase{"YamlBadIndentation", "ci.yaml", "a: 1\n b: 2\n", {2}, 3},
        ToolCase{"CClean", "src/main.c", "int main(void) { return 0; }\n", {}, std::nullopt},
        ToolCase{"CMissingSemicolon", "src/main.c", "int main(void) {\n  return 0\n}\n", {2}, 11},
        ToolCase{"CppClean",
                 "a.cpp",
                 "#include <vector>\nint main() { return int(std::vector<int>().size()); }\n",
                 {},
                 std::nullopt},
        ToolCase{"CppUndeclared", "a.cc", "int main() {\n  return y;\n}\n", {2}, 10},
        ToolCase{"XmlClean", "a.xml", "<a><b/></a>\n", {}, std::nullopt},
        ToolCase{"XmlMismatchedTag", "icon.svg", "<a>\n<b></c>\n</a>\n", {2}, std::nullopt},
        ToolCase{
            "XmlUndefinedEntityAndMismatch", "a.plist", "<a>\n<b>&bad;</b>\n<c></d>\n</a>\n", {2, 3}, std::nullopt}),
    CaseName());

TEST(ToolSyntaxCheck, SwiftWithoutSwiftcSaysSoAndLeavesNoScratchFolder)
{
    ASSERT_EQ(Tools::locate(QStringLiteral("swiftc"), QDateTime::currentDateTimeUtc()), std::nullopt)
        << "this test needs a machine without swiftc";
    // A cache of its own, so scratch folders of checks running beside it in
    // other test processes are not taken for ones this check left.
    const ScopedHome home;
    // Read only once the home is replaced, so that the path and both listings belong to this
    // test's own cache.
    const QDir scratch(ScratchFolder::parentPath());
    // A folder that does not exist yet lists as empty, so the comparison at the end holds whether
    // or not the check creates the parent folder.
    const QStringList before = scratch.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const QTemporaryDir root;
    const SyntaxCheckResult result = SyntaxCheckResult::check(
        QStringLiteral("let x = 1\n"), QStringLiteral("App.swift"), root.path(), RepositoryTrust::notTrusted);
    EXPECT_EQ(result, SyntaxCheckResult::unavailable(Tools::missingToolMessage(
                          QStringLiteral("The Swift compiler"), QStringLiteral(", so Swift isn't checked."))));
    EXPECT_EQ(scratch.entryList(QDir::Dirs | QDir::NoDotAndDotDot), before);
}

// An "ast.py" that another user plants where Python might look for it leaves
// a mark when it is imported instead of the standard library's.
TEST(ToolSyntaxCheck, PythonImportsOnlyTheStandardLibrarysParser)
{
    for (const char* variable : {"TMPDIR", "PYTHONPATH"}) {
        const QTemporaryDir planted;
        const QString mark = planted.filePath(QStringLiteral("imported"));
        QFile ast(planted.filePath(QStringLiteral("ast.py")));
        ASSERT_TRUE(ast.open(QIODevice::WriteOnly));
        // The path goes into Python source as a quoted string, hence the doubled backslashes.
        // Importing the planted module writes the mark first and then ends the interpreter with
        // status 3.
        ast.write("open(" + QFile::encodeName(mark).replace('\\', "\\\\").prepend('"').append('"') +
                  ", 'w').close()\nraise SystemExit(3)\n");
        ast.close();
        ScopedHome home;
        home.set(variable, planted.path());
        const SyntaxCheckResult result = ::ToolSyntaxCheck::python(QStringLiteral("x = 1\ns = 'abc\n"));
        EXPECT_FALSE(QFileInfo::exists(mark)) << variable;
        // A missing mark would also be seen if Python had never started. Finding the unterminated
        // string shows that the real parser ran.
        ASSERT_EQ(result.kind(), SyntaxCheckResult::Kind::issues) << variable;
        EXPECT_EQ(result.issueList().size(), 1) << variable;
    }
}

TEST(ToolSyntaxCheck, HeaderWithAnIncludeClangCannotFindIsNotChecked)
{
    // The second line is broken in any case, yet no issue is expected for it: once an include
    // can't be found, the whole result becomes "unavailable".
    const QTemporaryDir root;
    const SyntaxCheckResult result =
        SyntaxCheckResult::check(QStringLiteral("#include \"nowhere.h\"\nint f(;\n"), QStringLiteral("include/api.h"),
                                 root.path(), RepositoryTrust::notTrusted);
    EXPECT_EQ(result, SyntaxCheckResult::unavailable(QStringLiteral(
                          "An include can't be found without the project's own build settings, so this file isn't "
                          "checked.")));
}

TEST(ToolSyntaxCheck, IncludesAreFoundBesideTheFileAndAtTheRoot)
{
    // Only the two headers are written to disk. "beside.h" resolves from the folder of the path
    // src/main.c and "top.h" from the root, though main.c itself does not exist.
    const QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("src"));
    QFile beside(root.filePath(QStringLiteral("src/beside.h")));
    QFile top(root.filePath(QStringLiteral("top.h")));
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly) && top.open(QIODevice::WriteOnly));
    beside.write("int beside(void);\n");
    top.write("int top(void);\n");
    // Closing flushes the buffered text, which another process could otherwise find missing.
    beside.close();
    top.close();
    const SyntaxCheckResult result = SyntaxCheckResult::check(
        QStringLiteral("#include \"beside.h\"\n#include \"top.h\"\nint main(void) { return beside() + top(); }\n"),
        QStringLiteral("src/main.c"), root.path(), RepositoryTrust::notTrusted);
    EXPECT_EQ(result, SyntaxCheckResult::issues({}));
}

TEST(ToolSyntaxCheck, ClangStopsAfterTwentyErrors)
{
    // Thirty broken lines, f0 to f29, give more mistakes than the limit. The bounds ask for 2 to
    // 20 issues, so stopping at the very first error would fail as well.
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("int f%1( {\n").arg(i);
    const QTemporaryDir root;
    const SyntaxCheckResult result =
        SyntaxCheckResult::check(text, QStringLiteral("many.c"), root.path(), RepositoryTrust::notTrusted);
    ASSERT_EQ(result.kind(), SyntaxCheckResult::Kind::issues);
    EXPECT_GT(result.issueList().size(), 1);
    EXPECT_LE(result.issueList().size(), 20);
}

} // namespace
