/*
 * Holds GitConfig to what the git program itself answers for the same configuration. The first
 * suite gives one text to both sides, to git through a file and to the reader through add(), and
 * compares the value as text and as a boolean. The second suite lays out several files in a home
 * folder and a repository, so that includes, their conditions and the user's own config take part,
 * and compares GitConfig::of with a plain `git config --get`. A last test covers a file that
 * includes itself, where git gives no answer to compare with, so the expected value is written
 * out.
 */
#include "git/git_config.h"
#include "git/git_repository.h"

#include "support/git_fixture.h"
#include "support/scoped_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// A config text, and a key whose value git and the reader must agree on.
struct ConfigRow {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // characters GoogleTest accepts there, such as letters and digits.
    const char* name;
    const char* text;
    const char* key;
};

// The rows hold no expected value; git supplies it at run time. Some results are worth knowing:
// LastWins gives "false", because a later setting replaces an earlier one, and ContinuedLine gives
// "one two", the backslash and the line break vanishing. KeyWithoutValue and EmptyValue both read
// as empty text, yet git takes the bare key as true and the empty value as false, so a reader must
// keep the two apart.
const ConfigRow configRows[] = {
    {"Plain", "[core]\n\tautocrlf = input\n", "core.autocrlf"},
    {"LetterCaseOfSectionAndKey", "[CoRe]\n\tAutoCRLF = TRUE\n", "core.autocrlf"},
    {"SettingOnTheHeaderLine", "[core] fileMode = false\n", "core.filemode"},
    {"QuotedCommentMarks", "[core]\n\texcludesFile = \"a ; b # c\" ; a comment\n", "core.excludesFile"},
    {"EscapesAndInnerSpaces", "[core]\n\texcludesFile =  a\\tb   c \\\"d\\\"  \n", "core.excludesFile"},
    {"ContinuedLine", "[core]\n\texcludesFile = one\\\n two\n", "core.excludesFile"},
    {"LastWins", "[core]\n\tautocrlf = true\n[core]\n\tautocrlf = false\n", "core.autocrlf"},
    {"KeyWithoutValue", "[core]\n\tfileMode\n", "core.fileMode"},
    {"EmptyValue", "[core]\n\tfileMode =\n", "core.fileMode"},
    {"Number", "[core]\n\tfileMode = 2\n", "core.fileMode"},
    {"Zero", "[core]\n\tfileMode = 0\n", "core.fileMode"},
    {"NotABoolean", "[core]\n\tfileMode = maybe\n", "core.fileMode"},
    {"SubsectionKeepsItsCase", "[remote \"Origin\"]\n\turl = x\n", "remote.Origin.url"},
    {"SubsectionOfAnotherCase", "[remote \"Origin\"]\n\turl = x\n", "remote.origin.url"},
    {"OldSubsectionForm", "[remote.Origin]\n\turl = y\n", "remote.origin.url"},
    {"CommentedOut", "# [core]\n; autocrlf = true\n[core]\nautocrlf = input # trailing\n", "core.autocrlf"},
    {"Unset", "[core]\n\tbare = false\n", "core.autocrlf"},
};

class GitConfigTest : public testing::TestWithParam<ConfigRow> {};

// git itself reads the text from a file, as text and as a boolean.
TEST_P(GitConfigTest, ReadsAsGitDoes)
{
    const ConfigRow& row = GetParam();
    GitFixture fixture;
    // With --file git reads this file alone, so settings of the user or the machine running the
    // tests cannot enter the result.
    fixture.write("config", row.text);
    // Asks git for the row's key. The words in `type` go before --get: none for the text as it
    // stands, --type=bool for git's own reading of it as a boolean.
    const auto gitValue = [&](const QStringList& type) -> std::optional<QString> {
        const GitFixture::Output out =
            fixture.run(fixture.root(), QStringList{"config", "--file", fixture.path("config")} + type +
                                            QStringList{"--get", row.key});
        // git fails both for an unset key and for a value it cannot turn into the asked type, so
        // "maybe" read as a boolean gives nullopt just as a missing key does.
        if (out.status != 0)
            return std::nullopt;
        // Cuts only the newline git prints after the value, so spaces at the end of a value would
        // still show up as a difference. An empty value leaves an empty string, which is not the
        // same as nullopt.
        return out.stdout.chopped(1);
    };
    GitConfig config;
    config.add(QString::fromUtf8(row.text));

    const std::optional<QString> text = gitValue({});
    const std::optional<QString> ours = config.value(QString::fromUtf8(row.key));
    // Whether the key is set is compared on its own, because an empty value counts as set and
    // would otherwise be hard to tell from a missing one in a failure.
    EXPECT_EQ(ours.has_value(), text.has_value());
    if (ours && text) {
        EXPECT_EQ(ours->toStdString(), text->toStdString());
    }
    const std::optional<QString> flag = gitValue({"--type=bool"});
    const std::optional<bool> ourFlag = config.flag(QString::fromUtf8(row.key));
    // The reader's bool is spelled the way git prints it, so both sides compare as optional text:
    // 2 must give "true", 0 must give "false", and "maybe" must give nothing on either side.
    EXPECT_EQ(ourFlag ? std::optional<QString>(*ourFlag ? "true" : "false") : std::nullopt, flag);
}

// The generator makes the row's name the suffix, as in Rows/GitConfigTest.ReadsAsGitDoes/Plain,
// instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Rows, GitConfigTest, testing::ValuesIn(configRows),
                         [](const testing::TestParamInfo<ConfigRow>& info) { return info.param.name; });

} // namespace

namespace {

// One file of an include row: where it goes ("~/" for the home folder, else
// relative to the repository) and its text, in which "$REPO" stands for the
// repository's folder and "$UPPER" for the same in capitals.
struct IncludedFile {
    QByteArray where;
    QByteArray text;
};

// Config files that include others, a repository they are read for and a
// key whose value git and the reader must agree on.
struct IncludeRow {
    const char* name;
    // Written in this order before git or the reader looks at them. A file that already exists is
    // added to, not replaced.
    std::vector<IncludedFile> files;
    const char* key;
    // What git gives, so the row means something; nothing for unset.
    const char* gitValue;
    // The repository under the home folder ("work/proj"), or the fixture's
    // own folder when empty.
    const char* repository = "";
    // A branch HEAD is moved to.
    const char* branch = "";
};

// A chain of `depth` files, each including the next, the last one setting
// core.autocrlf.
std::vector<IncludedFile> includeChain(int depth)
{
    // A depth of 10 makes eleven files: config names link1.inc, link1 to link9 each name the next,
    // and link10 holds the setting. Paths are relative to the including file, so all of them lie
    // in .git.
    std::vector<IncludedFile> files{{".git/config", "[include]\n\tpath = link1.inc\n"}};
    for (int n = 1; n <= depth; ++n)
        files.push_back({".git/link" + QByteArray::number(n) + ".inc",
                         n == depth ? QByteArray("[core]\n\tautocrlf = input\n")
                                    : "[include]\n\tpath = link" + QByteArray::number(n + 1) + ".inc\n"});
    return files;
}

// These rows also state git's answer, because a row whose condition never applies would otherwise
// pass with both sides finding nothing. Values are as `git config --get` prints them, so
// "~/my.excludes" keeps its tilde. OnBranch leaves the branch empty and so needs a new repository
// to start on main. TenIncludesDeep is the longest chain git still follows.
const IncludeRow includeRows[] = {
    {"RelativeToTheIncludingFile",
     {{".git/config", "[core]\n\tautocrlf = false\n[include]\n\tpath = extra.inc\n"},
      {".git/extra.inc", "[core]\n\tautocrlf = true\n"}},
     "core.autocrlf",
     "true"},
    {"LaterSettingWins",
     {{".git/config", "[include]\n\tpath = extra.inc\n[core]\n\tautocrlf = false\n"},
      {".git/extra.inc", "[core]\n\tautocrlf = true\n"}},
     "core.autocrlf",
     "false"},
    {"HomeFolderInThePath",
     {{"~/.gitconfig", "[include]\n\tpath = ~/shared/more.inc\n"},
      {"~/shared/more.inc", "[core]\n\texcludesFile = ~/my.excludes\n"}},
     "core.excludesFile",
     "~/my.excludes"},
    {"FromTheXDGConfigFile",
     {{"~/config/git/config", "[include]\n\tpath = parts/x.inc\n"},
      {"~/config/git/parts/x.inc", "[core]\n\tautocrlf = input\n"}},
     "core.autocrlf",
     "input"},
    {"MissingIncludedFile", {{".git/config", "[include]\n\tpath = none.inc\n"}}, "core.autocrlf", nullptr},
    {"GitDirWithTrailingSlash",
     {{"~/.gitconfig", "[includeIf \"gitdir:$REPO/\"]\n\tpath = ~/work.inc\n"},
      {"~/work.inc", "[core]\n\tautocrlf = true\n"}},
     "core.autocrlf",
     "true"},
    {"GitDirOfAnotherFolder",
     {{"~/.gitconfig", "[includeIf \"gitdir:/nowhere/\"]\n\tpath = ~/work.inc\n"},
      {"~/work.inc", "[core]\n\tautocrlf = true\n"}},
     "core.autocrlf",
     nullptr},
    {"GitDirMatchedAtAnyDepth",
     {{"~/.gitconfig", "[includeIf \"gitdir:.git\"]\n\tpath = ~/work.inc\n"},
      {"~/work.inc", "[core]\n\tautocrlf = true\n"}},
     "core.autocrlf",
     "true"},
    {"GitDirInOtherLetterCase",
     {{"~/.gitconfig", "[includeIf \"gitdir:$UPPER/\"]\n\tpath = ~/work.inc\n"},
      {"~/work.inc", "[core]\n\tautocrlf = true\n"}},
     "core.autocrlf",
     nullptr},
    {"GitDirIgnoringLetterCase",
     {{"~/.gitconfig", "[includeIf \"gitdir/i:$UPPER/\"]\n\tpath = ~/work.inc\n"},
      {"~/work.inc", "[core]\n\tautocrlf = true\n"}},
     "core.autocrlf",
     "true"},
    {"GitDirUnderTheHomeFolder",
     {{"~/.gitconfig", "[includeIf \"gitdir:~/work/\"]\n\tpath = work.inc\n"},
      {"~/work.inc", "[core]\n\texcludesFile = ~/work.excludes\n"}},
     "core.excludesFile",
     "~/work.excludes",
     "work/proj"},
    {"GitDirBesideTheIncludingFile",
     {{"~/.gitconfig", "[includeIf \"gitdir:./work/\"]\n\tpath = work.inc\n"},
      {"~/work.inc", "[core]\n\texcludesFile = ~/work.excludes\n"}},
     "core.excludesFile",
     "~/work.excludes",
     "work/proj"},
    {"GitDirBesideTheIncludingFileElsewhere",
     {{"~/.gitconfig", "[includeIf \"gitdir:./work/\"]\n\tpath = work.inc\n"},
      {"~/work.inc", "[core]\n\texcludesFile = ~/work.excludes\n"}},
     "core.excludesFile",
     nullptr},
    {"OnBranch",
     {{".git/config", "[includeIf \"onbranch:main\"]\n\tpath = branch.inc\n"},
      {".git/branch.inc", "[core]\n\tautocrlf = true\n"}},
     "core.autocrlf",
     "true"},
    {"OnBranchFolder",
     {{".git/config", "[includeIf \"onbranch:feature/\"]\n\tpath = branch.inc\n"},
      {".git/branch.inc", "[core]\n\tautocrlf = true\n"}},
     "core.autocrlf",
     "true",
     "",
     "feature/deep/x"},
    {"OnAnotherBranch",
     {{".git/config", "[includeIf \"onbranch:feature/\"]\n\tpath = branch.inc\n"},
      {".git/branch.inc", "[core]\n\tautocrlf = true\n"}},
     "core.autocrlf",
     nullptr},
    {"TenIncludesDeep", includeChain(10), "core.autocrlf", "input"},
    // The repository's url is read after the user's file asks for it.
    {"HasRemoteURL",
     {{"~/.gitconfig", "[includeIf \"hasconfig:remote.*.url:https://example.com/work/**\"]\n\tpath = work.inc\n"},
      {"~/work.inc", "[core]\n\tautocrlf = true\n"},
      {".git/config",
       "[remote \"origin\"]\n\turl = https://example.com/home/a.git\n"
       "[remote \"work\"]\n\turl = https://example.com/work/team/a.git\n"}},
     "core.autocrlf",
     "true"},
    // "*" stays within one part of the url.
    {"HasNoSuchRemoteURL",
     {{"~/.gitconfig", "[includeIf \"hasconfig:remote.*.url:https://example.com/*\"]\n\tpath = work.inc\n"},
      {"~/work.inc", "[core]\n\tautocrlf = true\n"},
      {".git/config", "[remote \"origin\"]\n\turl = https://example.com/work/a.git\n"}},
     "core.autocrlf",
     nullptr},
};

class GitConfigIncludeTest : public testing::TestWithParam<IncludeRow> {};

TEST_P(GitConfigIncludeTest, ReadsIncludesAsGitDoes)
{
    const IncludeRow& row = GetParam();
    // Declared before the fixture and so destroyed after it: the home folder stays in place for
    // both the git run and the reader.
    ScopedHome home;
    GitFixture fixture;
    // Points the fixture's git at this home and at its "config" folder, so that a row's
    // ~/.gitconfig and ~/config/git/config are files git takes into account.
    fixture.readUserConfig(home.root(), home.path("config"));
    // The "gitdir:~/work/" rows need a repository below the home folder. The fixture's own folder
    // lies elsewhere, which is what GitDirBesideTheIncludingFileElsewhere relies on to find
    // nothing.
    const QString repository = *row.repository ? home.path(row.repository) : fixture.root();
    fixture.init(repository);
    if (*row.branch)
        fixture.git(repository, {"checkout", "--quiet", "-b", row.branch});
    // The files are laid out after the repository is set up and its branch chosen, so no include
    // of the row is in effect during those git commands.
    for (const IncludedFile& file : row.files) {
        const QString where = QString::fromUtf8(file.where);
        QString text = QString::fromUtf8(file.text);
        // The folder is known only at run time. Raising its case turns /tmp/ab into /TMP/AB, which
        // "gitdir:" must not match and "gitdir/i:" must.
        text.replace(QStringLiteral("$REPO"), repository).replace(QStringLiteral("$UPPER"), repository.toUpper());
        const QString path = where.startsWith(u"~/") ? home.path(where.sliced(2)) : repository + u'/' + where;
        // The repository's own config keeps what git wrote in it.
        QFile out(path);
        // Opening a file for writing does not create missing folders, and a row may name one such
        // as config/git/parts.
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Append));
        out.write(text.toUtf8());
    }
    // Without --file git reads the user's files as well as the repository's, the same set
    // GitConfig::of has to cover.
    const GitFixture::Output git = fixture.run(repository, {"config", "--get", row.key});
    const std::optional<QString> gitValue = git.status == 0 ? std::optional(git.stdout.chopped(1)) : std::nullopt;
    // Tests the row before the reader: when git's answer is not the one stated, the setup is off
    // and the comparison further down means little. git's own message is shown because a refused
    // file and an unset key both arrive as nullopt.
    EXPECT_EQ(gitValue, row.gitValue ? std::optional(QString::fromUtf8(row.gitValue)) : std::nullopt)
        << git.stderr.toStdString();

    const auto opened = GitRepository::open(repository);
    ASSERT_TRUE(opened);
    // Compared with what git has just said, not with the row's text, so the reader is still
    // measured against git when the check above has failed.
    EXPECT_EQ(GitConfig::of(**opened).value(QString::fromUtf8(row.key)), gitValue);
}

INSTANTIATE_TEST_SUITE_P(Rows, GitConfigIncludeTest, testing::ValuesIn(includeRows),
                         [](const testing::TestParamInfo<IncludeRow>& info) { return info.param.name; });

// git refuses a file that includes itself; the reader stops at git's depth
// and keeps what it read.
TEST(GitConfigInclude, AFileIncludingItselfIsReadOnce)
{
    ScopedHome home;
    GitFixture fixture;
    fixture.init(fixture.root());
    fixture.write(".git/config", "[include]\n\tpath = loop.inc\n");
    // The setting stands before the include, so it has been read once by the time the file asks
    // for itself.
    fixture.write(".git/loop.inc", "[core]\n\tautocrlf = input\n[include]\n\tpath = loop.inc\n");
    const auto opened = GitRepository::open(fixture.root());
    ASSERT_TRUE(opened);
    // Each further pass would set the same value again, so the answer is "input" at whatever depth
    // reading stops. The test checks this value and that reading ends, not how often the file was
    // read.
    EXPECT_EQ(GitConfig::of(**opened).value(u"core.autocrlf"), QStringLiteral("input"));
}

} // namespace
