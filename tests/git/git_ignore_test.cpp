/*
 * Compares the ignore rules of GitIgnore with the verdict of `git check-ignore`, path by path. For
 * each row a new repository receives the rules and the listed files; one helper collects the paths
 * git ignores, another walks each path from the root and applies GitIgnore to every part of it,
 * and the two sets must be equal. The rows therefore carry no expected results. Two further tests
 * look at the parts of a parsed rule and at where the user-wide rules are read from.
 */
#include "git/git_ignore.h"

#include "support/git_fixture.h"
#include "support/scoped_home.h"

#include <QFile>

#include <gtest/gtest.h>

#include <set>

namespace {

// A path as git prints it: as it is, or in double quotes with C escapes and
// octal bytes when it holds control characters, quotes, backslashes or
// non-ASCII bytes.
QString unquotedPath(const QString& printed)
{
    if (!printed.startsWith(u'"') || !printed.endsWith(u'"'))
        return printed;
    const QByteArray quoted = printed.mid(1, printed.size() - 2).toUtf8();
    // Pairs of an escape letter and the character it stands for, so the letters sit at even
    // positions: 'n' is at 6 and the newline at 7.
    static const QByteArray escapes = "a\ab\bt\tn\nv\vf\fr\r\"\"\\\\";
    QByteArray bytes;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (quoted[i] != '\\' || i + 1 == quoted.size()) {
            bytes += quoted[i];
        } else if (const qsizetype escape = escapes.indexOf(quoted[i + 1]); escape >= 0 && escape % 2 == 0) {
            // The search finds the first match, and only an even position is a letter. For a quote
            // or a backslash, which stand twice in the table, the first match is the letter's
            // place.
            bytes += escapes[escape + 1];
            i += 1;
        } else {
            // What is left is three octal digits for one byte. For \303\251 this gives 0xC3 and
            // then 0xA9, which form "é" only together, so decoding waits until all bytes are
            // gathered.
            bytes += char(quoted.mid(i + 1, 3).toInt(nullptr, 8));
            i += 3;
        }
    }
    return QString::fromUtf8(bytes);
}

// The paths of `paths` that git itself reports as ignored in the repository.
std::set<QString> ignoredByGit(const GitFixture& fixture, const QStringList& paths)
{
    // --no-index judges by the rules alone, whether or not a file is tracked, and "--" keeps paths
    // such as "-4" from being taken for options. The exit status is not looked at, because git
    // also returns a failure status when none of the paths is ignored.
    const QString out = fixture.run(fixture.root(), QStringList{"check-ignore", "--no-index", "--"} + paths).stdout;
    std::set<QString> ignored;
    // Splitting at newlines is enough, because git prints a path holding a control character in
    // its quoted form, on one line.
    for (const QString& path : out.split(u'\n', Qt::SkipEmptyParts))
        ignored.insert(unquotedPath(path));
    return ignored;
}

// The scanner's view: an entry is left out when a folder above it is ignored
// or it is ignored itself, each folder adding the rules of its ".gitignore".
std::set<QString> ignoredByRules(const QString& root, const QStringList& paths)
{
    std::set<QString> ignored;
    for (const QString& path : paths) {
        const QStringList parts = path.split(u'/');
        // Rules are gathered from the root downwards, so those of a deeper folder come later. The
        // order matters: a later rule overrides an earlier one, as NegationAfter and
        // NegationBefore show.
        std::vector<GitIgnore::Rule> rules;
        QString relative;
        bool out = false;
        // For "src/a.log" the first pass reads the root's rules and tests the folder "src"; the
        // second reads those of "src" and tests the file. The walk stops at the first ignored
        // part, so nothing inside an ignored folder can bring a path back.
        for (qsizetype i = 0; i < parts.size() && !out; ++i) {
            const QString folder = relative.isEmpty() ? root : root + u'/' + relative;
            if (auto text = GitIgnore::readText(folder + QStringLiteral("/.gitignore"))) {
                auto more = GitIgnore::parseRules(*text, relative.isEmpty() ? QString() : relative + u'/');
                rules.insert(rules.end(), more.begin(), more.end());
            }
            // Extended only after the rules are read, because a folder's .gitignore speaks of what
            // is inside it, not of the folder itself.
            relative = relative.isEmpty() ? parts[i] : relative + u'/' + parts[i];
            // Only the last part counts as a file. Rules ending in a slash depend on this:
            // "build/" takes src/build/y but leaves the file lib/build alone.
            out = GitIgnore::isIgnored(relative, parts[i],
                                       i + 1 < parts.size() ? GitIgnore::Entry::folder : GitIgnore::Entry::file, rules);
        }
        if (out)
            ignored.insert(path);
    }
    return ignored;
}

struct OracleCase {
    const char* name;
    QByteArray rootRules;
    QByteArray srcRules; // rules of the folder "src", when not empty
    QStringList paths;
};

class IgnoreAgreesWithGit : public testing::TestWithParam<OracleCase> {};

TEST_P(IgnoreAgreesWithGit, OnEveryPath)
{
    const OracleCase& c = GetParam();
    GitFixture fixture;
    fixture.init(fixture.root());
    fixture.write(".gitignore", c.rootRules);
    if (!c.srcRules.isEmpty())
        fixture.write("src/.gitignore", c.srcRules);
    // The files must exist, since git looks at the disk to tell a file from a folder. A row must
    // not list a path that is also the folder of another, because it would already have been
    // written as a file.
    for (const QString& path : c.paths)
        fixture.write(path, "x");

    const std::set<QString> expected = ignoredByGit(fixture, c.paths);
    EXPECT_EQ(ignoredByRules(fixture.root(), c.paths), expected);
}

// AnchoredPerFolder shows how a leading slash binds to the folder of its file: "/top" takes top
// but not src/top, and "/inner" in src takes src/inner but neither inner nor src/deep/inner.
// ManyStarsOverLongName sets a long run of stars against 64 letters with no final "b", where a
// matcher that tries every split would take far too long.
INSTANTIATE_TEST_SUITE_P(
    Rules, IgnoreAgreesWithGit,
    testing::Values(
        OracleCase{"CommentsAndLeadingSpaces", "  #note\n#comment\n\\#hash\n", {}, {"  #note", "#comment", "#hash"}},
        OracleCase{"MarkersAlone", "!\n/\n!/\n", {}, {"a", "b/c"}},
        OracleCase{"TrailingSpaces",
                   "name\\ \nother  \ntwo\\  \nthree\\\\ \nfour \\ \ntab\t\n",
                   {},
                   {"name ", "name", "other", "other ", "two ", "two  ", "three\\", "three\\ ", "four  ", "four",
                    "tab\t", "tab"}},
        OracleCase{
            "DirectoryOnly", "build/\n/out/\n", {}, {"build/x.o", "src/build/y", "lib/build", "out/a", "src/out/b"}},
        OracleCase{
            "AnchoredPerFolder", "/top\n", "/inner\n", {"top", "src/top", "inner", "src/inner", "src/deep/inner"}},
        OracleCase{"SlashInMiddleOrBasenameOnly",
                   "doc/frotz\nbase\n",
                   {},
                   {"doc/frotz", "a/doc/frotz", "frotz", "base", "x/base", "x/y/base"}},
        OracleCase{"StarStaysInComponent", "d/*.c\nd/*/k\n", {}, {"d/x.c", "d/y/x.c", "d/y/k", "d/k", "d/y/z/k"}},
        OracleCase{"DoubleStars",
                   "**/foo\nbar/**\na/**/b\n",
                   {},
                   {"foo", "x/y/foo", "bar/a", "bar/b/c", "barn", "a/b", "a/x/b", "a/x/y/b", "ab"}},
        OracleCase{"DoubleStarInsideComponentIsOneStar",
                   "x/**b\na**b\n",
                   {},
                   {"x/b", "x/ab", "x/a/b", "x/a/ab", "ab", "axb", "q/axyb", "ax/yb"}},
        OracleCase{"DoubleStarRightAfterLiteralStart", "ab**/c\n", {}, {"ab/c", "abx/c", "abx/y/c", "abc"}},
        OracleCase{"NegationAfter", "*.txt\n!keep.txt\n", {}, {"a.txt", "keep.txt", "d/keep.txt"}},
        OracleCase{"NegationBefore", "!keep.txt\n*.txt\n", {}, {"a.txt", "keep.txt"}},
        OracleCase{"DotFiles", ".env\n*.o\n", {}, {".env", "sub/.env", "env", "main.o", ".hidden"}},
        OracleCase{"NegatedClassesAndRanges",
                   "file[0-9].txt\n[!a]1\n[^a]2\n[b-d]3\n[a-]4\n[z-a]5\n",
                   {},
                   {"file1.txt", "filea.txt", "a1", "b1", "a2", "b2", "c3", "e3", "-4", "a4", "b4", "m5", "a5"}},
        OracleCase{"ClassStartingWithBracket", "[]a]x\n[!]]y\n", {}, {"]x", "ax", "bx", "]y", "ay"}},
        OracleCase{
            "NamedClasses",
            "[[:digit:]]x\n[[:space:]]s\n[[:punct:][:upper:]]p\n[[:foo:]]f\n[[:digit:]y\nq[[:]z\n",
            {},
            {"1x", "ax", "\ts", " s", "\vs", "\fs", "-p", "Qp", "qp", "ff", "[f", "1y", "[y", "q[z", "q:z", "qaz"}},
        OracleCase{"EscapesInClass", "[\\]]q\n[a\\-c]r\n", {}, {"]q", "\\q", "q", "ar", "-r", "br"}},
        OracleCase{"DoubledCharactersInClassAreMembers", "[a&&b]\n[a--]\n", {}, {"a", "b", "&", "c", "-"}},
        OracleCase{"UnclosedBracketMatchesNothing", "a[b\n[\nc[!\n", {}, {"a[b", "ab", "[", "c[!", "c"}},
        OracleCase{"TrailingBackslashMatchesNothing", "foo\\\nbar\\\\\n", {}, {"foo", "foo\\", "bar", "bar\\"}},
        OracleCase{"EscapedMetacharacters",
                   "\\*\n\\?q\n\\[b]\n\\!important\n",
                   {},
                   {"*", "x", "?q", "aq", "[b]", "b", "!important", "important"}},
        OracleCase{"OnlyNewlinesSplitLines",
                   "a\fb\nc\vd\re\r\nf\xc2\x85g\nh\xe2\x80\xa8i\nj\r",
                   {},
                   {"a", "b", "a\fb", "c", "d", "c\vd\re", "f", "f\u0085g", "h", "h\u2028i", "j"}},
        OracleCase{"ByteOrderMarkSkipped",
                   "\xef\xbb\xbf"
                   "bom\n",
                   {},
                   {"bom"}},
        // A byte that is not UTF-8 keeps the rest of the file, and stands
        // for itself alone: the Latin-1 "\xe9" is not the UTF-8 "é".
        OracleCase{"BytesThatAreNotUtf8", "# caf\xe9\n*.log\n\xe9*.tmp\n", {}, {"a.log", "b.tmp", "\u00e9x.tmp"}},
        OracleCase{"MatchesUtf8Bytes", "?.c\n??.h\n[\xc3\xa9]x\n", {}, {"é.c", "é.h", "éx", "e.c"}},
        OracleCase{"ManyStarsOverLongName", "*a*a*a*a*a*a*a*a*a*a*a*a*b\n", {}, {QString(64, u'a'), "aaaaaaaaaaaaab"}},
        OracleCase{"FolderRulesStayInFolder", "", "*.log\n", {"a.log", "src/a.log", "src/x/b.log"}},
        OracleCase{"QuestionMark", "?.c\n", {}, {"a.c", "ab.c", "d/e.c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GitIgnoreRule, ParsesMarkersInOrder)
{
    // Each marker is taken off and kept as a flag: "!" negates, the leading slash anchors, the
    // trailing one limits the rule to folders. What remains is "out", with the base kept as it was
    // given.
    const auto negatedDir = GitIgnore::Rule::parse(u"!/out/", QStringLiteral("src/"));
    ASSERT_TRUE(negatedDir);
    EXPECT_TRUE(negatedDir->negated);
    EXPECT_TRUE(negatedDir->directoryOnly);
    EXPECT_TRUE(negatedDir->anchored);
    EXPECT_EQ(negatedDir->base, "src/");
    EXPECT_EQ(negatedDir->glob, "out");

    const auto plain = GitIgnore::Rule::parse(u"*.o", {});
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->negated || plain->directoryOnly || plain->anchored);

    // Lines without a pattern must give no rule at all. A rule with an empty glob would take part
    // in matching.
    for (QStringView none : {u"", u"   ", u"# c", u"!", u"/", u"!/"})
        EXPECT_FALSE(GitIgnore::Rule::parse(none, {})) << none.toString().toStdString();
}

TEST(GitIgnoreGlobal, ReadsConfigHomeElseDotConfig)
{
    ScopedHome home;
    GitFixture files;
    // Both places hold a file, with different text, so the result tells which one was read.
    files.write(home.path("config/git/ignore"), "*.tmp\n");
    files.write(home.path(".config/git/ignore"), "*.bak\n");
    EXPECT_EQ(GitIgnore::globalRules(std::nullopt, {}, u"ignore"), QStringLiteral("*.tmp\n"));
    home.set("XDG_CONFIG_HOME", {});
    EXPECT_EQ(GitIgnore::globalRules(std::nullopt, {}, u"ignore"), QStringLiteral("*.bak\n"));
    QFile::remove(home.path(".config/git/ignore"));
    // The file under config still exists but is out of reach without the variable. Finding no file
    // gives nothing, which is not the same as empty text.
    EXPECT_FALSE(GitIgnore::globalRules(std::nullopt, {}, u"ignore"));
}

} // namespace
