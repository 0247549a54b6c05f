#include "git/git_ignore.h"

#include "git/git_fixture.h"
#include "support/scoped_home.h"

#include <QFile>

#include <gtest/gtest.h>

#include <set>

namespace {

// The paths of `paths` that git itself reports as ignored in the repository.
std::set<QString> ignoredByGit(const GitFixture& fixture, const QStringList& paths)
{
    const QString out = fixture.run(fixture.root(), QStringList{"check-ignore", "--no-index", "--"} + paths).stdout;
    std::set<QString> ignored;
    for (const QString& path : out.split(u'\n', Qt::SkipEmptyParts))
        ignored.insert(path);
    return ignored;
}

// The scanner's view: an entry is left out when a folder above it is ignored
// or it is ignored itself, each folder adding the rules of its ".gitignore".
std::set<QString> ignoredByRules(const QString& root, const QStringList& paths)
{
    std::set<QString> ignored;
    for (const QString& path : paths) {
        const QStringList parts = path.split(u'/');
        std::vector<GitIgnore::Rule> rules;
        QString relative;
        bool out = false;
        for (qsizetype i = 0; i < parts.size() && !out; ++i) {
            const QString folder = relative.isEmpty() ? root : root + u'/' + relative;
            if (auto text = GitIgnore::readText(folder + QStringLiteral("/.gitignore"))) {
                auto more = GitIgnore::parseRules(*text, relative.isEmpty() ? QString() : relative + u'/');
                rules.insert(rules.end(), more.begin(), more.end());
            }
            relative = relative.isEmpty() ? parts[i] : relative + u'/' + parts[i];
            out = GitIgnore::isIgnored(relative, parts[i], i + 1 < parts.size(), rules);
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
    for (const QString& path : c.paths)
        fixture.write(path, "x");

    const std::set<QString> expected = ignoredByGit(fixture, c.paths);
    EXPECT_EQ(ignoredByRules(fixture.root(), c.paths), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, IgnoreAgreesWithGit,
    testing::Values(
        OracleCase{"CommentsAndLeadingSpaces", "  #note\n#comment\n\\#hash\n", {}, {"  #note", "#comment", "#hash"}},
        OracleCase{"MarkersAlone", "!\n/\n!/\n", {}, {"a", "b/c"}},
        OracleCase{"TrailingSpaces", "name\\ \nother  \n", {}, {"name ", "name", "other", "other "}},
        OracleCase{"DirectoryOnly", "build/\n", {}, {"build/x.o", "src/build/y", "lib/build"}},
        OracleCase{
            "AnchoredPerFolder", "/top\n", "/inner\n", {"top", "src/top", "inner", "src/inner", "src/deep/inner"}},
        OracleCase{"PathWithSlash", "doc/frotz\n", {}, {"doc/frotz", "a/doc/frotz", "frotz"}},
        OracleCase{"DoubleStars", "**/foo\nbar/**\n", {}, {"foo", "x/y/foo", "bar/a", "bar/b/c", "barn"}},
        OracleCase{"NegationAfter", "*.txt\n!keep.txt\n", {}, {"a.txt", "keep.txt", "d/keep.txt"}},
        OracleCase{"NegationBefore", "!keep.txt\n*.txt\n", {}, {"a.txt", "keep.txt"}},
        OracleCase{"DotFiles", ".env\n*.o\n", {}, {".env", "sub/.env", "env", "main.o", ".hidden"}},
        OracleCase{"Brackets", "file[0-9].txt\n[!a]x\n", {}, {"file1.txt", "filea.txt", "bx", "ax"}},
        OracleCase{"EscapedBang", "\\!important\n", {}, {"!important", "important"}},
        OracleCase{"FolderRulesStayInFolder", "", "*.log\n", {"a.log", "src/a.log", "src/x/b.log"}},
        OracleCase{"QuestionMark", "?.c\n", {}, {"a.c", "ab.c", "d/e.c"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct GlobCase {
    const char* glob;
    const char* regex;
};

class GlobTranslation : public testing::TestWithParam<GlobCase> {};

TEST_P(GlobTranslation, GivesRegex)
{
    EXPECT_EQ(GitIgnore::regexFromGlob(QString::fromUtf8(GetParam().glob)), QString::fromUtf8(GetParam().regex));
}

INSTANTIATE_TEST_SUITE_P(Globs, GlobTranslation,
                         testing::Values(GlobCase{"*.log", "[^/]*\\.log"}, GlobCase{"**/build", "(?:.*/)?build"},
                                         GlobCase{"a**b", "a.*b"}, GlobCase{"file[0-9].txt", "file[0-9]\\.txt"},
                                         GlobCase{"[!a]x", "[^a]x"}, GlobCase{"", ""}, GlobCase{"a/**", "a/.*"},
                                         GlobCase{"**", ".*"}, GlobCase{"a[b", "a\\[b"}, GlobCase{"a\\", "a"},
                                         GlobCase{"[a\\b]", "[a\\\\b]"}, GlobCase{"\\*", "\\*"}));

TEST(GitIgnoreRule, ParsesMarkersInOrder)
{
    const auto negatedDir = GitIgnore::Rule::parse(u"!/out/", QStringLiteral("src/"));
    ASSERT_TRUE(negatedDir);
    EXPECT_TRUE(negatedDir->negated);
    EXPECT_TRUE(negatedDir->directoryOnly);
    EXPECT_TRUE(negatedDir->anchored);
    EXPECT_EQ(negatedDir->base, QStringLiteral("src/"));
    EXPECT_TRUE(negatedDir->matches(u"out"));

    const auto plain = GitIgnore::Rule::parse(u"*.o", {});
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->negated || plain->directoryOnly || plain->anchored);

    for (QStringView none : {u"", u"   ", u"# c", u"!", u"/", u"!/"})
        EXPECT_FALSE(GitIgnore::Rule::parse(none, {})) << none.toString().toStdString();
}

TEST(GitIgnoreRule, DropsBackslashAtEndAndTakesLoneBracketLiterally)
{
    const auto rules = GitIgnore::parseRules(u"foo\\\na[b\n", {});
    EXPECT_TRUE(GitIgnore::isIgnored(u"foo", u"foo", false, rules));
    EXPECT_TRUE(GitIgnore::isIgnored(u"a[b", u"a[b", false, rules));
    EXPECT_FALSE(GitIgnore::isIgnored(u"ab", u"ab", false, rules));
}

TEST(GitIgnoreRule, PatternThatDoesNotCompileIsDroppedAlone)
{
    const auto rules = GitIgnore::parseRules(u"[z-a]\nkeep\n", {});
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_TRUE(rules[0].matches(u"keep"));
}

TEST(GitIgnoreRules, SplitAtEveryLineBreak)
{
    const QString text = QStringLiteral("a\r\nb\rc\x0b"
                                        "d\x0c"
                                        "e") +
                         QChar(0x85) + u'f' + QChar(0x2028) + u'g' + QChar(0x2029) + u'h' + u'\n';
    const auto rules = GitIgnore::parseRules(text, {});
    ASSERT_EQ(rules.size(), 8u);
    for (const auto& [index, name] : {std::pair{0, u"a"}, {4, u"e"}, {7, u"h"}})
        EXPECT_TRUE(rules[index].matches(name));
}

TEST(GitIgnoreGlobal, ReadsConfigHomeElseDotConfig)
{
    ScopedHome home;
    GitFixture files;
    files.write(home.path("config/git/ignore"), "*.tmp\n");
    files.write(home.path(".config/git/ignore"), "*.bak\n");
    EXPECT_EQ(GitIgnore::globalExcludes(), QStringLiteral("*.tmp\n"));
    home.set("XDG_CONFIG_HOME", {});
    EXPECT_EQ(GitIgnore::globalExcludes(), QStringLiteral("*.bak\n"));
    QFile::remove(home.path(".config/git/ignore"));
    EXPECT_FALSE(GitIgnore::globalExcludes());
}

} // namespace
