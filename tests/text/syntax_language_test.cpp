/*
 * Checks which language table a file path leads to, and a few promises about the tables
 * themselves. The path rows pair a path with the function that returns the expected table, and the
 * test compares the two tables by value. The tests after them look into single tables: the
 * spellings of the SQL keywords, and the tables that are built from another one.
 */
#include "support/case_name.h"
#include "text/syntax_language.h"
#include "text/syntax_languages.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

struct LanguagePathCase {
    const char* name;
    QString path;
    // None when no table fits.
    const SyntaxLanguage& (*table)();
};

class LanguageForPath : public testing::TestWithParam<LanguagePathCase> {};

TEST_P(LanguageForPath, PicksTheTableByFileNameThenExtension)
{
    const LanguagePathCase& row = GetParam();
    const std::optional<SyntaxLanguage> language = SyntaxLanguage::forPath(row.path);
    // A null function means that the lookup must come back empty. The early return keeps the null
    // pointer from being called below.
    if (!row.table) {
        EXPECT_FALSE(language.has_value()) << row.path.toStdString();
        return;
    }
    // This has to be an ASSERT: it leaves the test when the optional is empty, before the next
    // line dereferences it.
    ASSERT_TRUE(language.has_value()) << row.path.toStdString();
    EXPECT_EQ(*language, row.table()) << row.path.toStdString();
}

using namespace SyntaxLanguages;

// A known file name is matched whole, so "Podfile" is Ruby while "Podfile.lock" goes by its
// extension "lock" and finds nothing. Of several dots the last one decides: "build.gradle.kts" is
// looked up as "kts". A leading dot counts too, which makes ".env" a shell file.
const LanguagePathCase pathCases[] = {
    // Name and extension are lower-cased first.
    LanguagePathCase{"UpperCaseExtension", u"/src/App.SWIFT"_s, swift},
    LanguagePathCase{"Dockerfile", u"/repo/Dockerfile"_s, shell},
    LanguagePathCase{"GnuMakefile", u"GNUmakefile"_s, shell},
    LanguagePathCase{"Makefile", u"build/Makefile"_s, shell},
    LanguagePathCase{"DockerfileWithSuffixHasThatExtension", u"Dockerfile.dev"_s, nullptr},
    LanguagePathCase{"Podfile", u"ios/Podfile"_s, ruby},
    LanguagePathCase{"Gemfile", u"Gemfile"_s, ruby},
    LanguagePathCase{"Rakefile", u"RAKEFILE"_s, ruby},
    LanguagePathCase{"PodfileLockHasExtensionLock", u"ios/Podfile.lock"_s, nullptr},
    LanguagePathCase{"HeaderIsCFamily", u"include/a.h"_s, cFamily},
    LanguagePathCase{"CSharpIsCFamily", u"Program.cs"_s, cFamily},
    LanguagePathCase{"ArduinoIsCFamily", u"blink.ino"_s, cFamily},
    LanguagePathCase{"TomlIsYaml", u"Cargo.toml"_s, yaml},
    LanguagePathCase{"YmlIsYaml", u".github/ci.yml"_s, yaml},
    LanguagePathCase{"MdxIsMarkdown", u"docs/page.mdx"_s, markdown},
    LanguagePathCase{"TypeScriptModule", u"lib/index.mts"_s, script},
    LanguagePathCase{"CommonJs", u"index.cjs"_s, script},
    LanguagePathCase{"Tsx", u"App.tsx"_s, scriptWithMarkup},
    LanguagePathCase{"Jsx", u"App.jsx"_s, scriptWithMarkup},
    LanguagePathCase{"Svg", u"icon.svg"_s, markup},
    LanguagePathCase{"Svelte", u"Page.svelte"_s, markup},
    LanguagePathCase{"Python", u"main.py"_s, python},
    LanguagePathCase{"Go", u"main.go"_s, go},
    LanguagePathCase{"Rust", u"lib.rs"_s, rust},
    LanguagePathCase{"Kotlin", u"build.gradle.kts"_s, jvm},
    LanguagePathCase{"Scala", u"Main.scala"_s, jvm},
    LanguagePathCase{"Fish", u"config.fish"_s, shell},
    LanguagePathCase{"DotEnvIsShell", u"/app/.env"_s, shell},
    LanguagePathCase{"Less", u"theme.less"_s, styleSheets},
    LanguagePathCase{"Css", u"site.css"_s, css},
    LanguagePathCase{"Jsonc", u"tsconfig.jsonc"_s, json},
    LanguagePathCase{"Sql", u"schema.sql"_s, sql},
    LanguagePathCase{"Php", u"index.php"_s, php},
    // Only the last component counts.
    LanguagePathCase{"DottedFolderDoesNotCount", u"/src.swift/README"_s, nullptr},
    LanguagePathCase{"NoDot", u"README"_s, nullptr},
    LanguagePathCase{"UnlistedExtension", u"logo.png"_s, nullptr},
    LanguagePathCase{"TrailingDot", u"notes."_s, nullptr},
    LanguagePathCase{"Empty", QString(), nullptr},
};

INSTANTIATE_TEST_SUITE_P(SyntaxLanguage, LanguageForPath, testing::ValuesIn(pathCases), CaseName());

// The set is searched with exact case, so both spellings have to be stored. A mixed "Select" is
// left out on purpose of the rule and stays a plain word.
TEST(SyntaxLanguage, SqlKeywordsComeInSmallLettersAndCapitalsOnly)
{
    const QSet<QString>& keywords = SyntaxLanguages::sql().keywords;
    EXPECT_TRUE(keywords.contains(u"select"_s));
    EXPECT_TRUE(keywords.contains(u"SELECT"_s));
    EXPECT_FALSE(keywords.contains(u"Select"_s));
}

TEST(SyntaxLanguage, DerivedTablesDifferFromTheirBaseInOneFieldOnly)
{
    // Works on a copy, since the accessor returns a const reference. Undoing the one changed field
    // must give back the base table, so a second difference in whatever field the comparison
    // covers fails the test.
    SyntaxLanguage withMarkup = scriptWithMarkup();
    EXPECT_EQ(withMarkup.markup, SyntaxLanguage::Markup::jsx);
    withMarkup.markup.reset();
    EXPECT_EQ(withMarkup, script());

    SyntaxLanguage sheets = styleSheets();
    // Checked before the field is cleared; otherwise a table that had lost its line comments would
    // still pass the comparison with css().
    EXPECT_EQ(sheets.lineComments, QStringList{u"//"_s});
    sheets.lineComments.clear();
    EXPECT_EQ(sheets, css());
}

} // namespace
