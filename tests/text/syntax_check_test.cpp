/*
 * Checks the parts of the syntax check one by one and then the choice of a check by file name. The
 * first tests feed tool output, as lines or as JSON, to the readers that turn it into issues. The
 * next ones run callbacks and small shell tools to see where a check works: in a private folder
 * under ScratchFolder::parentPath() that is gone when the call returns. The last table passes
 * whole texts through SyntaxCheckResult::check() and looks at the kind of result and the number of
 * issues.
 */
#include "text/scratch_folder.h"
#include "text/syntax_check.h"
#include "text/syntax_check_result.h"

#include "support/case_name.h"
#include "support/scoped_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

SyntaxIssue issue(int line, std::optional<int> column, const char* message)
{
    return {.line = line, .column = column, .message = QString::fromUtf8(message)};
}

// Hidden folders are listed too, so a leftover whose name starts with a dot is also noticed.
QStringList scratchFolders()
{
    return QDir(ScratchFolder::parentPath()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The permission bits of a file or folder.
unsigned modeOf(const QString& path)
{
    // The word struct is needed because stat also names the function. The braces zero the fields,
    // so a failed call gives mode 0 and not a random value.
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 0777;
}

// Whether `path` (which may be gone) lies inside `folder`, links resolved.
bool isInside(const QString& path, const QString& folder)
{
    // canonicalFilePath() is empty for a path that no longer exists, so such a path is compared as
    // given and has to be free of links already. The added slash keeps a sibling such as
    // "/a/scratch2" from counting as inside "/a/scratch".
    const QString real = QFileInfo(path).canonicalFilePath();
    return (real.isEmpty() ? path : real).startsWith(QFileInfo(folder).canonicalFilePath() + u'/');
}

TEST(SyntaxCheckLineReader, ReadsOneIssuePerMatchingLineInOrder)
{
    const QString output = QStringLiteral("-:3: unexpected end\nnoise that matches nothing\n\n-:0: at the start\n");
    EXPECT_EQ(SyntaxCheck::readLines(output, QStringLiteral("^-:(\\d+): (.+)$"), {}),
              (QList<SyntaxIssue>{issue(3, std::nullopt, "unexpected end"), issue(0, std::nullopt, "at the start")}));
}

TEST(SyntaxCheckLineReader, TakesLineOneAndNoColumnForGroupsThatAreNotWholeNumbers)
{
    // "\u0663" is an Arabic-Indic three: a digit to the pattern, not a whole
    // decimal number to the reader.
    const QString output =
        QStringLiteral("L:C: empty\nLabc:x: word\nL\u0663:\u0663: other digit\nL99999999999:7: huge\n");
    // The three numbers name the groups for line, column and message. A bad group costs only its
    // own value: 99999999999 doesn't fit an int, so that line becomes 1, while the column 7 beside
    // it is kept.
    EXPECT_EQ(SyntaxCheck::readLines(output, QStringLiteral("^L(\\w*):(\\w*): (.+)$"), {1, 2, 3}),
              (QList<SyntaxIssue>{issue(1, std::nullopt, "empty"), issue(1, std::nullopt, "word"),
                                  issue(1, std::nullopt, "other digit"), issue(1, 7, "huge")}));
}

TEST(SyntaxCheckLineReader, PatternThatDoesNotCompileFindsNothing)
{
    EXPECT_TRUE(SyntaxCheck::readLines(QStringLiteral("-:3: x"), QStringLiteral("(unclosed"), {}).isEmpty());
    // Here a broken pattern looks the same as one that matches nothing.
    EXPECT_EQ(SyntaxCheck::firstMatch(QStringLiteral("x"), QStringLiteral("(unclosed")), std::nullopt);
}

TEST(SyntaxCheckFirstMatch, GivesTheGroupsOfTheFirstMatchWithLineAnchors)
{
    // "^" and "$" match at line breaks, or "x5" in the middle of the text wouldn't be found. Only
    // the groups are returned, not the whole match, and the later "x6" is ignored.
    EXPECT_EQ(SyntaxCheck::firstMatch(QStringLiteral("a\nx5\nx6\n"), QStringLiteral("^x(\\d)$")),
              QStringList{QStringLiteral("5")});
    // A group that took no part keeps its place as an empty string, so the groups after it don't
    // change their positions.
    EXPECT_EQ(SyntaxCheck::firstMatch(QStringLiteral("b"), QStringLiteral("(a)|(b)")),
              (QStringList{QString(), QStringLiteral("b")}));
    EXPECT_EQ(SyntaxCheck::firstMatch(QStringLiteral("nothing"), QStringLiteral("(\\d)")), std::nullopt);
}

struct JsonIssuesCase {
    std::string name;
    QString output;
    QList<SyntaxIssue> issues;
};

class SyntaxCheckJsonIssues : public testing::TestWithParam<JsonIssuesCase> {};

TEST_P(SyntaxCheckJsonIssues, KeepsObjectsWithAnIntegerLineAndATextMessage)
{
    EXPECT_EQ(SyntaxCheck::readJsonIssues(GetParam().output), GetParam().issues);
}

// A column that is null or a text is dropped and its issue kept, but an entry without a
// whole-number line or a text message is skipped alone. An array element that isn't an object is
// treated more strictly: in "[1, {...}]" the valid second entry is lost as well.
INSTANTIATE_TEST_SUITE_P(
    Table, SyntaxCheckJsonIssues,
    testing::Values(
        JsonIssuesCase{"Full", R"([{"line": 3, "column": 4, "message": "m"}])", {issue(3, 4, "m")}},
        JsonIssuesCase{"NullColumn", R"([{"line": 3, "column": null, "message": "m"}])", {issue(3, std::nullopt, "m")}},
        JsonIssuesCase{"TextColumn", R"([{"line": 3, "column": "4", "message": "m"}])", {issue(3, std::nullopt, "m")}},
        JsonIssuesCase{"SkipsBadEntries",
                       R"([{"column": 1, "message": "no line"}, {"line": "2", "message": "text line"},
                           {"line": 2.5, "message": "fraction"}, {"line": 4}, {"line": 5, "message": "kept"}])",
                       {issue(5, std::nullopt, "kept")}},
        JsonIssuesCase{"EmptyArray", "[]", {}}, JsonIssuesCase{"Object", R"({"line": 1, "message": "m"})", {}},
        JsonIssuesCase{"NotJson", "Traceback (most recent call last):", {}},
        JsonIssuesCase{"NotAllObjects", R"([1, {"line": 1, "message": "m"}])", {}}),
    CaseName());

TEST(SyntaxCheckScratchCopy, HandsAPrivateCopyToTheCheckAndRemovesItAfterwards)
{
    const QString text = QStringLiteral("print('\u00e9')\n");
    QString seen;
    const SyntaxCheckResult result =
        SyntaxCheck::withScratchCopy(text, QStringLiteral("main.py"), [&](const QString& copy) {
            seen = copy;
            QFile file(copy);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), text.toUtf8());
            // A folder of its own that only this user can enter, in the
            // user's cache rather than the shared temporary folder (which the
            // user's home may lie in: where it lies is the user's to choose).
            const QString folder = QFileInfo(copy).path();
            EXPECT_TRUE(isInside(folder, ScratchFolder::parentPath())) << folder.toStdString();
            EXPECT_EQ(modeOf(folder), 0700u);
            EXPECT_EQ(modeOf(QFileInfo(folder).path()), 0700u);
            // An unusual result, so that finding it again below shows that the callback's own
            // answer is passed through.
            return SyntaxCheckResult::unavailable(QStringLiteral("The check didn't finish."));
        });
    EXPECT_EQ(result, SyntaxCheckResult::unavailable(QStringLiteral("The check didn't finish.")));
    // Shows that the callback ran; without a path the next check would prove nothing.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(seen).path()));
}

TEST(SyntaxCheckScratchCopy, TwoChecksOfTheSameNameAtOnceGetFoldersOfTheirOwn)
{
    QString outer;
    QString inner;
    SyntaxCheck::withScratchCopy(QStringLiteral("a"), QStringLiteral("same.zsh"), [&](const QString& first) {
        // The second copy is made inside the first one's callback, while the first folder still
        // exists. One after the other, the two could reuse a name without ever clashing.
        outer = first;
        return SyntaxCheck::withScratchCopy(QStringLiteral("b"), QStringLiteral("same.zsh"),
                                            [&](const QString& second) {
                                                inner = second;
                                                return SyntaxCheckResult::issues({});
                                            });
    });
    EXPECT_NE(QFileInfo(outer).path(), QFileInfo(inner).path());
}

// A tool that reads its working folder (Python's "-c" imports from it) finds
// nothing planted in the shared temporary folder: every run gets a fresh
// private folder, gone afterwards.
TEST(SyntaxCheckRun, RunsEachToolInAFreshPrivateFolderOfItsOwn)
{
    QStringList folders;
    // Notes the folder that the tool printed and reports no issues, so the runs below are expected
    // to give an empty list of issues.
    const SyntaxCheck::Reader where = [&](const Tools::Output& output) {
        folders.append(output.stdout.trimmed());
        return QList<SyntaxIssue>();
    };
    for (int run = 0; run < 2; ++run) {
        // "-P" prints the path with links resolved. That matters because the folder is gone by the
        // time isInside() looks at it, when links can't be resolved any more.
        EXPECT_EQ(SyntaxCheck::stdinRun(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("pwd -P")},
                                        QString(), where),
                  SyntaxCheckResult::issues({}));
    }
    // The same question through the other way of running a tool, which returns the output itself
    // and needs no reader.
    const auto own = SyntaxCheck::ownRun(QStringLiteral("/bin/pwd"), {.arguments = {QStringLiteral("-P")}},
                                         SyntaxCheck::didNotFinish);
    ASSERT_TRUE(own.has_value());
    folders.append(own->stdout.trimmed());
    ASSERT_EQ(folders.size(), 3);
    // A set drops duplicates, so a size of 3 means that no two runs shared a folder.
    EXPECT_EQ(QSet<QString>(folders.begin(), folders.end()).size(), 3);
    for (const QString& folder : folders) {
        EXPECT_TRUE(isInside(folder, ScratchFolder::parentPath())) << folder.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    }
}

TEST(SyntaxCheckScratchCopy, NameThatIsNotAPlainFileNameMakesNoCopy)
{
    // A cache of its own, so other test processes' scratch folders stay out of the count.
    const ScopedHome home;
    const QStringList before = scratchFolders();
    // An empty name, the parent folder and a path that leads out of the scratch folder: none of
    // them may become a file.
    for (const QString& name : {QStringLiteral(""), QStringLiteral(".."), QStringLiteral("../escape.sh")}) {
        bool ran = false;
        const SyntaxCheckResult result = SyntaxCheck::withScratchCopy(QStringLiteral("x"), name, [&](const QString&) {
            ran = true;
            return SyntaxCheckResult::issues({});
        });
        // The callback must not run at all, since there is no copy to hand to it.
        EXPECT_FALSE(ran);
        EXPECT_EQ(result.reason(), QStringLiteral("Couldn't make a scratch copy to check."));
    }
    // Also rules out a folder that was made before the name was refused and then left behind.
    EXPECT_EQ(scratchFolders(), before);
}

struct DispatchCase {
    std::string name;
    QString path;
    QString text;
    SyntaxCheckResult::Kind kind;
    // Only the number of issues is compared, not their lines or messages.
    qsizetype issues;
};

class SyntaxCheckDispatch : public testing::TestWithParam<DispatchCase> {};

TEST_P(SyntaxCheckDispatch, PicksTheCheckByTheLowerCasedExtension)
{
    const DispatchCase& row = GetParam();
    // Stays empty: the text is passed in directly, so the paths in the table name files that don't
    // exist.
    const QTemporaryDir root;
    const SyntaxCheckResult result =
        SyntaxCheckResult::check(row.text, row.path, root.path(), RepositoryTrust::notTrusted);
    EXPECT_EQ(result.kind(), row.kind) << result.reason().toStdString();
    EXPECT_EQ(result.issueList().size(), row.issues);
}

// Breaks strict JSON twice, with a comment and with a comma before the closing brace, but is fine
// where comments are allowed. The strict check reports one issue for it, not two.
const QString trailingComma = QStringLiteral("{\"a\": 1, // why not\n  \"b\": 2,\n}");

// The kind "issues" with a count of 0 means checked with nothing found, while "unchecked" means
// that no check was run. Names that allow comments match without regard to case but from their
// start, so "TSConfig.base.json" is let through and "mytsconfig.json" isn't. The text "if then"
// would be an error in a shell script, which shows that ".zshrc" really is left alone.
INSTANTIATE_TEST_SUITE_P(
    Table, SyntaxCheckDispatch,
    testing::Values(
        DispatchCase{"PlainJson", "config/app.json", trailingComma, SyntaxCheckResult::Kind::issues, 1},
        DispatchCase{"UpperCaseJson", "Config.JSON", trailingComma, SyntaxCheckResult::Kind::issues, 1},
        DispatchCase{"TsconfigAllowsComments", "TSConfig.base.json", trailingComma, SyntaxCheckResult::Kind::issues, 0},
        DispatchCase{"EslintrcAllowsComments", "web/.eslintrc.json", trailingComma, SyntaxCheckResult::Kind::issues, 0},
        DispatchCase{"VsCodeSettingsAllowComments", ".vscode/settings.json", trailingComma,
                     SyntaxCheckResult::Kind::issues, 0},
        DispatchCase{"JsoncAllowsComments", "notes.jsonc", trailingComma, SyntaxCheckResult::Kind::issues, 0},
        DispatchCase{"NameThatOnlyContainsAnAllowedWord", "mytsconfig.json", trailingComma,
                     SyntaxCheckResult::Kind::issues, 1},
        DispatchCase{"Text", "notes.txt", "anything", SyntaxCheckResult::Kind::unchecked, 0},
        DispatchCase{"Makefile", "Makefile", "all:\n", SyntaxCheckResult::Kind::unchecked, 0},
        DispatchCase{"ZshStartupFile", ".zshrc", "if then", SyntaxCheckResult::Kind::unchecked, 0},
        DispatchCase{"TrailingDot", "odd.", "x", SyntaxCheckResult::Kind::unchecked, 0}),
    CaseName());

} // namespace
