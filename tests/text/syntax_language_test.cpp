#include "support/case_name.h"
#include "text/syntax_language.h"
#include "text/syntax_languages.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

struct PathCase {
    const char* name;
    QString path;
    // None when no table fits.
    const SyntaxLanguage& (*table)();
};

class LanguageForPath : public testing::TestWithParam<PathCase> {};

TEST_P(LanguageForPath, PicksTheTableByFileNameThenExtension)
{
    const PathCase& row = GetParam();
    const std::optional<SyntaxLanguage> language = SyntaxLanguage::forPath(row.path);
    if (!row.table) {
        EXPECT_FALSE(language.has_value()) << row.path.toStdString();
        return;
    }
    ASSERT_TRUE(language.has_value()) << row.path.toStdString();
    EXPECT_EQ(*language, row.table()) << row.path.toStdString();
}

using namespace SyntaxLanguages;

const PathCase pathCases[] = {
    // Name and extension are lower-cased first.
    PathCase{"UpperCaseExtension", u"/src/App.SWIFT"_s, swift},
    PathCase{"Dockerfile", u"/repo/Dockerfile"_s, shell},
    PathCase{"GnuMakefile", u"GNUmakefile"_s, shell},
    PathCase{"Makefile", u"build/Makefile"_s, shell},
    PathCase{"DockerfileWithSuffixHasThatExtension", u"Dockerfile.dev"_s, nullptr},
    PathCase{"Podfile", u"ios/Podfile"_s, ruby},
    PathCase{"Gemfile", u"Gemfile"_s, ruby},
    PathCase{"Rakefile", u"RAKEFILE"_s, ruby},
    PathCase{"PodfileLockHasExtensionLock", u"ios/Podfile.lock"_s, nullptr},
    PathCase{"HeaderIsCFamily", u"include/a.h"_s, cFamily},
    PathCase{"CSharpIsCFamily", u"Program.cs"_s, cFamily},
    PathCase{"ArduinoIsCFamily", u"blink.ino"_s, cFamily},
    PathCase{"TomlIsYaml", u"Cargo.toml"_s, yaml},
    PathCase{"YmlIsYaml", u".github/ci.yml"_s, yaml},
    PathCase{"MdxIsMarkdown", u"docs/page.mdx"_s, markdown},
    PathCase{"TypeScriptModule", u"lib/index.mts"_s, script},
    PathCase{"CommonJs", u"index.cjs"_s, script},
    PathCase{"Tsx", u"App.tsx"_s, scriptWithMarkup},
    PathCase{"Jsx", u"App.jsx"_s, scriptWithMarkup},
    PathCase{"Svg", u"icon.svg"_s, markup},
    PathCase{"Svelte", u"Page.svelte"_s, markup},
    PathCase{"Python", u"main.py"_s, python},
    PathCase{"Go", u"main.go"_s, go},
    PathCase{"Rust", u"lib.rs"_s, rust},
    PathCase{"Kotlin", u"build.gradle.kts"_s, jvm},
    PathCase{"Scala", u"Main.scala"_s, jvm},
    PathCase{"Fish", u"config.fish"_s, shell},
    PathCase{"DotEnvIsShell", u"/app/.env"_s, shell},
    PathCase{"Less", u"theme.less"_s, styleSheets},
    PathCase{"Css", u"site.css"_s, css},
    PathCase{"Jsonc", u"tsconfig.jsonc"_s, json},
    PathCase{"Sql", u"schema.sql"_s, sql},
    PathCase{"Php", u"index.php"_s, php},
    // Only the last component counts.
    PathCase{"DottedFolderDoesNotCount", u"/src.swift/README"_s, nullptr},
    PathCase{"NoDot", u"README"_s, nullptr},
    PathCase{"UnlistedExtension", u"logo.png"_s, nullptr},
    PathCase{"TrailingDot", u"notes."_s, nullptr},
    PathCase{"Empty", QString(), nullptr},
};

INSTANTIATE_TEST_SUITE_P(SyntaxLanguage, LanguageForPath, testing::ValuesIn(pathCases), CaseName());

TEST(SyntaxLanguage, SqlKeywordsComeInSmallLettersAndCapitalsOnly)
{
    const QSet<QString>& keywords = SyntaxLanguages::sql().keywords;
    EXPECT_TRUE(keywords.contains(u"select"_s));
    EXPECT_TRUE(keywords.contains(u"SELECT"_s));
    EXPECT_FALSE(keywords.contains(u"Select"_s));
}

TEST(SyntaxLanguage, DerivedTablesDifferFromTheirBaseInOneFieldOnly)
{
    SyntaxLanguage withMarkup = scriptWithMarkup();
    EXPECT_EQ(withMarkup.markup, SyntaxLanguage::Markup::jsx);
    withMarkup.markup.reset();
    EXPECT_EQ(withMarkup, script());

    SyntaxLanguage sheets = styleSheets();
    EXPECT_EQ(sheets.lineComments, QStringList{u"//"_s});
    sheets.lineComments.clear();
    EXPECT_EQ(sheets, css());
}

} // namespace
