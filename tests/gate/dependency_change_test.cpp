/*
 * Checks how dependency bumps are read out of a change. Each case pairs short file descriptions
 * and a title with the exact list of bumps expected. The files are turned into GateFile values,
 * handed with the title to DependencyChange::changes, and the result is compared as a whole. The
 * cases fix an order of sources: manifest lines come first, and the title is read when the files
 * yield nothing. A separate test drives the version cleaning alone.
 */
#include "gate/dependency_change.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct BumpFile {
    // The file name decides whether the patch is read and which registry is reported. Folders in
    // front of a known name do no harm (web/package.json is npm), but requirements/base.txt is not
    // taken for a requirements file.
    QString path;
    // None: the forge sent no text for the file.
    std::optional<QString> patch;
};

struct BumpCase {
    std::string name;
    QList<BumpFile> files;
    // May be a null string where the manifest lines alone decide the result.
    QString title;
    // Compared in order: files as listed, then lines as they stand in the patch.
    QList<DependencyChange> bumps;
};

// Keeps the order of the files, which matters because the first file to name a package wins.
QList<GateFile> bumpGateFiles(const QList<BumpFile>& files)
{
    QList<GateFile> gateFiles;
    for (const BumpFile& file : files) {
        GateFile gateFile{.id = u"sha"_s + file.path, .path = file.path, .additions = 1, .deletions = 1};
        // Asks whether there is a patch at all, not whether it has text: an empty string would
        // still become a Patch.
        if (file.patch)
            gateFile.availability = ChangedFile::Patch{*file.patch};
        else
            gateFile.availability = ChangedFile::TooLarge{1, 1};
        gateFiles.append(gateFile);
    }
    return gateFiles;
}

// The values fill DependencyChange by position, and three of the four are plain strings, so
// swapping two of them would still compile. Pass std::nullopt as `from` when no old version is
// known.
DependencyChange bump(QString name, QString registry, std::optional<QString> from, QString to)
{
    return {std::move(name), std::move(registry), std::move(from), std::move(to)};
}

// The react line is unchanged context, so only lodash may come out of this patch. The same text is
// also used under package-lock.json, where it must give nothing: there only the file name differs.
const QString lodashMove = u"@@ -3,3 +3,3 @@\n   \"dependencies\": {\n-    \"lodash\": \"^4.17.20\",\n"
                           "+    \"lodash\": \"^4.17.21\",\n     \"react\": \"18.2.0\""_s;

class DependencyBumps : public testing::TestWithParam<BumpCase> {};

TEST_P(DependencyBumps, ReadFromManifestsElseFromTheTitle)
{
    EXPECT_EQ(DependencyChange::changes(bumpGateFiles(GetParam().files), GetParam().title), GetParam().bumps);
}

// Lines are read by their shape: "edition" in Cargo.toml and "version" in package.json count as
// packages, while path and git tables, a gem without a version and "tsc" do not. A removed and an
// added line are joined by name, so serde goes from 1.0.190 to 1.0.193. An added line alone has no
// `from`. Titles give npm whatever the ecosystem, and a lone "^" cleans to an empty version, which
// equals QString(). CaseName() builds the test names, which gtest requires to be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, DependencyBumps,
    testing::Values(
        BumpCase{"npmMove",
                 {{u"web/package.json"_s, lodashMove}},
                 u"Bump lodash"_s,
                 {bump(u"lodash"_s, u"npm"_s, u"4.17.20"_s, u"4.17.21"_s)}},
        BumpCase{"onlyTheRangeOperatorChanges",
                 {{u"package.json"_s, u"-  \"a\": \"^1.2.3\",\n+  \"a\": \"~1.2.3\","_s}},
                 u"Tidy ranges"_s,
                 {}},
        BumpCase{"addedWithoutRemovedLineHasNoFrom_removedAloneGivesNothing",
                 {{u"composer.json"_s, u"+    \"monolog/monolog\": \"^3.5\",\n-    \"old/pkg\": \"1.0.0\""_s}},
                 QString(),
                 {bump(u"monolog/monolog"_s, u"packagist"_s, std::nullopt, u"3.5"_s)}},
        BumpCase{"manifestVersionLineCountsAndScriptLinesDoNot",
                 {{u"package.json"_s,
                   u"-  \"version\": \"1.0.0\",\n+  \"version\": \"1.1.0\",\n-  \"build\": \"tsc -p .\",\n"
                   "+  \"build\": \"tsc\","_s}},
                 QString(),
                 {bump(u"version"_s, u"npm"_s, u"1.0.0"_s, u"1.1.0"_s)}},
        BumpCase{
            "cargoStringTableAndPackageLines",
            {{u"Cargo.toml"_s,
              u"-serde = \"1.0.190\"\n+serde = \"1.0.193\"\n-tokio = { version = \"1.34\", features = [\"full\"] }\n"
              "+tokio = { version = \"1.35\", features = [\"full\"] }\n-edition = \"2018\"\n+edition = \"2021\"\n"
              "+local = { path = \"../local\" }\n+git = { git = \"https://example.com/x\" }"_s}},
            QString(),
            {bump(u"serde"_s, u"cargo"_s, u"1.0.190"_s, u"1.0.193"_s),
             bump(u"tokio"_s, u"cargo"_s, u"1.34"_s, u"1.35"_s), bump(u"edition"_s, u"cargo"_s, u"2018"_s, u"2021"_s)}},
        BumpCase{"gemfileWithAndWithoutVersion",
                 {{u"Gemfile"_s, u"-gem 'rails', '~> 7.1.1'\n+gem 'rails', '~> 7.1.2'\n+gem \"puma\""_s}},
                 QString(),
                 {bump(u"rails"_s, u"rubygems"_s, u"7.1.1"_s, u"7.1.2"_s)}},
        BumpCase{"requirementsAndPoetryButNotQuotedListEntries",
                 {{u"requirements-dev.txt"_s, u"+requests==2.31.0"_s},
                  {u"pyproject.toml"_s, u"+httpx = \"^0.25\"\n+  \"flask>=3.0\","_s}},
                 QString(),
                 {bump(u"requests"_s, u"pypi"_s, std::nullopt, u"2.31.0"_s),
                  bump(u"httpx"_s, u"pypi"_s, std::nullopt, u"0.25"_s)}},
        BumpCase{"firstFileWinsForTheSamePackage",
                 {{u"a/package.json"_s, lodashMove},
                  {u"b/package.json"_s, u"-\"lodash\": \"4.0.0\",\n+\"lodash\": \"5.0.0\","_s}},
                 QString(),
                 {bump(u"lodash"_s, u"npm"_s, u"4.17.20"_s, u"4.17.21"_s)}},
        BumpCase{"fileHeadersAreNotRead",
                 {{u"package.json"_s, u"--- a/package.json\n+++ b/package.json\n++\"x\": \"1.0.0\","_s}},
                 QString(),
                 {}},
        BumpCase{"lockfilesAndFoldersFallBackToTheTitle",
                 {{u"package-lock.json"_s, lodashMove},
                  {u"requirements/base.txt"_s, u"+requests==2.31.0"_s},
                  {u"Cargo.lock"_s, u"+serde = \"1.0.193\""_s}},
                 u"chore(deps): bump axios from 1.6.0 to 1.6.2"_s,
                 {bump(u"axios"_s, u"npm"_s, u"1.6.0"_s, u"1.6.2"_s)}},
        BumpCase{"aManifestWithoutTextFallsBackToTheTitle",
                 {{u"package.json"_s, std::nullopt}},
                 u"chore(deps-dev): bump eslint from 8.0.0 to 9.0.0"_s,
                 {bump(u"eslint"_s, u"npm"_s, u"8.0.0"_s, u"9.0.0"_s)}},
        BumpCase{"titleOfAnyEcosystemReadsAsNpm",
                 {},
                 u"Bump rails from 7.0 to 7.1"_s,
                 {bump(u"rails"_s, u"npm"_s, u"7.0"_s, u"7.1"_s)}},
        BumpCase{"trailingPhraseIgnored",
                 {},
                 u"Bump lodash from 4.17.20 to 4.17.21 in /frontend"_s,
                 {bump(u"lodash"_s, u"npm"_s, u"4.17.20"_s, u"4.17.21"_s)}},
        BumpCase{"updateDependencyForm",
                 {},
                 u"Update dependency react to v18.2.0"_s,
                 {bump(u"react"_s, u"npm"_s, std::nullopt, u"18.2.0"_s)}},
        BumpCase{"updateBehindPrefix",
                 {},
                 u"chore(deps): update react to 18"_s,
                 {bump(u"react"_s, u"npm"_s, std::nullopt, u"18"_s)}},
        BumpCase{"titleVersionsNeedNoDigit",
                 {},
                 u"Update dependency react to ^"_s,
                 {bump(u"react"_s, u"npm"_s, std::nullopt, QString())}},
        BumpCase{"capitalBumpIsNotRead", {}, u"BUMP lodash from 1 to 2"_s, {}},
        BumpCase{"bumpNotAtTheStart", {}, u"deps: bump lodash from 1 to 2"_s, {}},
        BumpCase{"manifestLinesWinOverTheTitle",
                 {{u"package.json"_s, u"+\"left-pad\": \"1.3.0\","_s}},
                 u"Bump lodash from 1.0.0 to 2.0.0"_s,
                 {bump(u"left-pad"_s, u"npm"_s, std::nullopt, u"1.3.0"_s)}},
        BumpCase{"nothing", {}, u"Fix the header"_s, {}}),
    CaseName());

// Leading operators, blanks and a "v" go, and of a range only the first bound stays: ">=1.2, <2"
// gives "1.2". Text without a number is kept, as "latest" is, but an operator alone leaves an
// empty string.
TEST(DependencyChange, CleanVersion)
{
    const QList<std::pair<QString, QString>> cases = {
        {u"^4.17.21"_s, u"4.17.21"_s}, {u"~> 7.0"_s, u"7.0"_s}, {u">=1.2, <2"_s, u"1.2"_s}, {u"v2.0.1"_s, u"2.0.1"_s},
        {u"latest"_s, u"latest"_s},    {u"^"_s, QString()},     {u"\t 1.0 \t"_s, u"1.0"_s},
    };
    // The loop goes on after a mismatch, so the raw text is printed to tell which pair failed.
    for (const auto& [text, cleaned] : cases)
        EXPECT_EQ(DependencyChange::cleanVersion(text), cleaned) << text.toStdString();
}

} // namespace
