/*
 * Tests how package cards are sorted into upgrade groups, how a report is loaded for a repository,
 * and how its titles and install commands are worded. The split and text tests work on cards built
 * by hand and need no store. The report tests go through UpgradeFixture, where load() has to find
 * a project reference for the key and packages under that project's name before it gives a report.
 */
#include "stack/upgrade_report.h"
#include "upgrade_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// The versions stay at 1.0.0 and 2.0.0 whatever bump is passed, so the ordering test shows that
// the split goes by the bump field and not by comparing versions.
CardPackage reportCard(const QString& name, std::optional<PackageBump> bump, std::optional<UpgradeState> state,
                       const QString& registry = u"npm"_s, bool batchSafe = true)
{
    CardPackage card{.name = name,
                     .registry = registry,
                     .from = u"1.0.0"_s,
                     .to = u"2.0.0"_s,
                     .latestVersion = u"2.0.0"_s,
                     .bump = bump,
                     .state = state,
                     .batchSafe = batchSafe};
    return card;
}

QStringList namesOf(const QList<CardPackage>& cards)
{
    QStringList names;
    for (const CardPackage& card : cards)
        names.append(card.name);
    return names;
}

using SplitGroup = QList<CardPackage> UpgradeSplit::*;

struct SplitCase {
    const char* what;
    CardPackage card;
    RepoKnown hasRepo;
    SplitGroup group; // null: in no group
};

TEST(UpgradeSplitTest, PutsEachCardInTheGroupOfItsFirstMatchingRule)
{
    // Only a skip of the latest version hides a card: 2.0.0 is the latest here, so the first card
    // drops out, while a skip of 1.5.0 no longer counts and the second stays ready.
    CardPackage skipped = reportCard(u"skipped"_s, PackageBump::major, UpgradeState::clear);
    skipped.skippedVersion = u"2.0.0"_s;
    CardPackage skippedOlder = reportCard(u"skipped-older"_s, PackageBump::major, UpgradeState::clear);
    skippedOlder.skippedVersion = u"1.5.0"_s;
    // The rows fix which rule wins. No jump, a skipped latest version or the runtime registry
    // drops a card even when it is clear. After that the state decides, and an unknown state needs
    // a check even without a repository. A card with no state depends on registry and repository:
    // npm, pypi and packagist need a check when the repository is known, while the other
    // registries listed are merely behind.
    const SplitCase cases[] = {
        {"no jump", reportCard(u"a"_s, std::nullopt, UpgradeState::clear), RepoKnown::yes, nullptr},
        {"latest skipped", skipped, RepoKnown::yes, nullptr},
        {"an older version skipped", skippedOlder, RepoKnown::yes, &UpgradeSplit::ready},
        {"runtime", reportCard(u"node"_s, PackageBump::major, UpgradeState::clear, u"runtime"_s), RepoKnown::yes,
         nullptr},
        {"clear, batch-safe", reportCard(u"a"_s, PackageBump::minor, UpgradeState::clear), RepoKnown::yes,
         &UpgradeSplit::ready},
        {"clear alone", reportCard(u"a"_s, PackageBump::minor, UpgradeState::clear, u"npm"_s, false), RepoKnown::yes,
         &UpgradeSplit::readySeparately},
        {"blocked with a path", reportCard(u"a"_s, PackageBump::patch, UpgradeState::blockedWithPath), RepoKnown::yes,
         &UpgradeSplit::blocked},
        {"blocked", reportCard(u"a"_s, PackageBump::patch, UpgradeState::blockedNoPath), RepoKnown::yes,
         &UpgradeSplit::blocked},
        {"unknown", reportCard(u"a"_s, PackageBump::patch, UpgradeState::unknown), RepoKnown::no,
         &UpgradeSplit::needsCheck},
        {"unjudged npm", reportCard(u"a"_s, PackageBump::patch, std::nullopt), RepoKnown::yes,
         &UpgradeSplit::needsCheck},
        {"unjudged pypi", reportCard(u"a"_s, PackageBump::patch, std::nullopt, u"pypi"_s), RepoKnown::yes,
         &UpgradeSplit::needsCheck},
        {"unjudged packagist", reportCard(u"a"_s, PackageBump::patch, std::nullopt, u"packagist"_s), RepoKnown::yes,
         &UpgradeSplit::needsCheck},
        {"unjudged npm without a repository", reportCard(u"a"_s, PackageBump::patch, std::nullopt), RepoKnown::no,
         &UpgradeSplit::behind},
        {"unjudged cargo", reportCard(u"a"_s, PackageBump::patch, std::nullopt, u"cargo"_s), RepoKnown::yes,
         &UpgradeSplit::behind},
        {"unjudged go", reportCard(u"a"_s, PackageBump::patch, std::nullopt, u"go"_s), RepoKnown::yes,
         &UpgradeSplit::behind},
        {"unjudged wordpress", reportCard(u"a"_s, PackageBump::patch, std::nullopt, u"wordpress"_s), RepoKnown::yes,
         &UpgradeSplit::behind},
        {"unjudged unknown registry", reportCard(u"a"_s, PackageBump::patch, std::nullopt, u"hex"_s), RepoKnown::yes,
         &UpgradeSplit::behind},
    };
    for (const SplitCase& row : cases) {
        SCOPED_TRACE(row.what);
        const UpgradeSplit split({row.card}, row.hasRepo);
        // All five groups are measured for each card, so one that shows up in two groups fails
        // just like one in the wrong group. A null group equals none of these pointers, so each
        // size must then be 0.
        for (SplitGroup group : {&UpgradeSplit::ready, &UpgradeSplit::readySeparately, &UpgradeSplit::blocked,
                                 &UpgradeSplit::needsCheck, &UpgradeSplit::behind})
            EXPECT_EQ((split.*group).size(), group == row.group ? 1 : 0);
    }
}

TEST(UpgradeSplitTest, OrdersEachGroupByJumpThenByNameAsAFileManagerDoes)
{
    const UpgradeSplit split({reportCard(u"b"_s, PackageBump::major, UpgradeState::clear),
                              reportCard(u"a"_s, PackageBump::minor, UpgradeState::clear),
                              reportCard(u"c"_s, PackageBump::major, UpgradeState::clear),
                              reportCard(u"pkg10"_s, PackageBump::patch, UpgradeState::clear),
                              reportCard(u"Pkg2"_s, PackageBump::patch, UpgradeState::clear)},
                             RepoKnown::yes);
    // Major comes before minor and minor before patch, which puts a behind b and c. Within patch,
    // Pkg2 precedes pkg10 because 2 is less than 10 as a number; comparing character by character
    // without case would put pkg10 first.
    EXPECT_EQ(namesOf(split.ready), (QStringList{u"b"_s, u"c"_s, u"a"_s, u"Pkg2"_s, u"pkg10"_s}));
}

class UpgradeReportTest : public UpgradeFixture {};

TEST_F(UpgradeReportTest, IsAbsentForAnUnknownRepositoryOrOneWithoutPackages)
{
    EXPECT_EQ(UpgradeReport::load(webKey, *m_context), std::nullopt);
    ref(u"Web"_s, webKey);
    EXPECT_EQ(UpgradeReport::load(webKey, *m_context), std::nullopt);
    ready(u"kit"_s);
    const auto report = UpgradeReport::load(webKey, *m_context);
    // Two layers are checked, the result of load() and the optional inside it, before (*report)->
    // reaches the report.
    ASSERT_TRUE(report && *report);
    EXPECT_EQ((*report)->tavrinProject, u"Web"_s);
    EXPECT_EQ(namesOf((*report)->split.ready), QStringList{u"kit"_s});
    // Keys are compared exactly here.
    EXPECT_EQ(UpgradeReport::load(u"github:Acme/web"_s, *m_context), std::nullopt);
}

TEST_F(UpgradeReportTest, TheFirstProjectOfARepositoryWins)
{
    ref(u"Web"_s, webKey);
    ref(u"Second"_s, webKey);
    package(u"kit"_s, u"1.0.0"_s, u"1.0.0"_s);
    // The fixture's kit belongs to Web, so the single package also shows whose packages were read.
    // It is at its latest version already, which keeps it in packages but out of the split's
    // groups.
    const auto report = UpgradeReport::load(webKey, *m_context);
    ASSERT_TRUE(report && *report);
    EXPECT_EQ((*report)->tavrinProject, u"Web"_s);
    EXPECT_EQ((*report)->packages.size(), 1);
    EXPECT_TRUE((*report)->split.isEmpty());
}

TEST(UpgradeTaskTextTest, TitlesCountWhatIsReadyTogetherAndAlone)
{
    const CardPackage a = reportCard(u"a"_s, PackageBump::major, UpgradeState::clear);
    const CardPackage b = reportCard(u"b"_s, PackageBump::major, UpgradeState::clear);
    const CardPackage c = reportCard(u"c"_s, PackageBump::major, UpgradeState::clear);
    // A single package is named with its version whichever list holds it; with more, the title
    // gives only counts, worded by which lists are filled.
    EXPECT_EQ(UpgradeReport::taskTitle({a}, {}), u"Upgrade a to 2.0.0"_s);
    EXPECT_EQ(UpgradeReport::taskTitle({}, {a}), u"Upgrade a to 2.0.0"_s);
    EXPECT_EQ(UpgradeReport::taskTitle({a, b, c}, {}), u"Upgrade 3 packages together"_s);
    EXPECT_EQ(UpgradeReport::taskTitle({}, {a, b}), u"Upgrade 2 packages, one at a time"_s);
    EXPECT_EQ(UpgradeReport::taskTitle({a}, {b}), u"Upgrade 1 package together, 1 separately"_s);
    EXPECT_EQ(UpgradeReport::taskTitle({a, b}, {c}), u"Upgrade 2 packages together, 1 separately"_s);
}

TEST(UpgradeTaskTextTest, NotesListEveryRegistrysOwnCommands)
{
    const CardPackage a = reportCard(u"a"_s, PackageBump::major, UpgradeState::clear);
    const CardPackage b = reportCard(u"b"_s, PackageBump::major, UpgradeState::clear);
    const CardPackage c = reportCard(u"c"_s, PackageBump::major, UpgradeState::clear, u"pypi"_s);
    const CardPackage d = reportCard(u"d"_s, PackageBump::major, UpgradeState::clear, u"cargo"_s);
    const CardPackage e = reportCard(u"e"_s, PackageBump::major, UpgradeState::clear, u"npm"_s, false);
    const CardPackage f = reportCard(u"f/g"_s, PackageBump::major, UpgradeState::clear, u"packagist"_s, false);
    // A name the command rules refuse never reaches a line.
    const CardPackage refused = reportCard(u"--registry=evil"_s, PackageBump::major, UpgradeState::clear, u"pypi"_s);
    // Packages of one registry share a line, as a and b do, and the separate ones follow under
    // their own heading. The refused name starts with dashes, which a command line would take as
    // an option; it is dropped and c still gets its pip line.
    EXPECT_EQ(UpgradeReport::installCommands({a, b, c, d, refused}, {e, f}),
              u"npm install a@2.0.0 b@2.0.0\npip install c==2.0.0\ncargo update -p d --precise 2.0.0\nSeparately:\n"
              "npm install e@2.0.0\ncomposer require f/g:2.0.0"_s);
    EXPECT_EQ(UpgradeReport::installCommands({c}, {}), u"pip install c==2.0.0"_s);
}

TEST(UpgradeTaskTextTest, CountsThePackagesAnOldNoteNames)
{
    // The first note gives three npm names, the double space notwithstanding, plus one for pip,
    // and the heading adds nothing. For cargo the flags and the precise version are not counted,
    // so that line adds 1. The dotnet, go and quoted lines add 0.
    const struct {
        QString note;
        int count;
    } cases[] = {
        {u"npm install a@1 b@2  c@3\nSeparately:\npip install d==1"_s, 4},
        {u"composer require x/y:1\nbundle update z\ncargo update -p q --precise 1"_s, 3},
        {u"dotnet add package N --version 1\ngo get m@v1\n'x@1'"_s, 0},
        {u""_s, 0},
    };
    for (const auto& row : cases)
        EXPECT_EQ(UpgradeReport::commandCount(row.note), row.count) << row.note.toStdString();
}

} // namespace
