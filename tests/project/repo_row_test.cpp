#include "project_screen_fixture.h"

#include "project/repo_row.h"

#include <QSignalSpy>
#include <QTest>

namespace {

RepositorySummary repository(std::optional<QDateTime> pushedAt, std::optional<QString> branch = QStringLiteral("trunk"))
{
    RepositorySummary made;
    made.id = QStringLiteral("R_1");
    made.name = QStringLiteral("lights");
    made.ownerLogin = QStringLiteral("harbor");
    made.pushedAt = std::move(pushedAt);
    made.defaultBranchName = std::move(branch);
    return made;
}

TEST(RepositorySummaryTest, TheStatusLineSaysHowLongAgoItWasPushedAndOnWhichBranch)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const struct {
        std::optional<QDateTime> pushed;
        std::optional<QString> branch;
        const char* line;
    } cases[] = {
        {now.addSecs(-59 * 60), QStringLiteral("trunk"), "Pushed just now · trunk"},
        {now.addSecs(600), QStringLiteral("trunk"), "Pushed just now · trunk"},
        {now.addSecs(-90 * 60), QStringLiteral("trunk"), "Pushed 1 hour ago · trunk"},
        {now.addSecs(-86400), QStringLiteral("trunk"), "Pushed 1 day ago · trunk"},
        {now.addSecs(-13 * 86400), QStringLiteral("trunk"), "Pushed 13 days ago · trunk"},
        {now.addSecs(-20 * 86400), std::nullopt, "Pushed 2 weeks ago · main"},
        {now.addSecs(-90 * 86400), QStringLiteral("trunk"), "Pushed 3 months ago · trunk"},
        {std::nullopt, std::nullopt, "main"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(repository(row.pushed, row.branch).statusLine(now), QString::fromUtf8(row.line)) << row.line;
    RepositorySummary packages = repository(now);
    packages.packagesOnly = true;
    EXPECT_EQ(packages.statusLine(now), QStringLiteral("Packages only. No login on this computer can reach it."));
}

class RepoRowTest : public ProjectScreenTest {};

TEST_F(RepoRowTest, ATakenRowSaysWhereItIsFadesAndTakesNoClicks)
{
    RepoRow taken(repository(std::nullopt), {.isSelected = true, .takenBy = QStringLiteral("Kiln Shed")}, &host);
    QSignalSpy clicks(&taken, &KitButton::clicked);
    host.show();
    QTest::mouseClick(&taken, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(taken.secondLine(QDateTime::currentDateTimeUtc()), QStringLiteral("On Kiln Shed"));
    EXPECT_EQ(taken.toolTip(), QStringLiteral("Already backs Kiln Shed. Disconnect it there first."));

    RepoRow free(repository(std::nullopt), {.isCurrent = true}, &host);
    QSignalSpy freeClicks(&free, &KitButton::clicked);
    free.show();
    QTest::mouseClick(&free, Qt::LeftButton);
    EXPECT_EQ(freeClicks.count(), 1);
    EXPECT_TRUE(free.toolTip().isEmpty());
}

TEST_F(RepoRowTest, TheVisibilityTagPrefersArchivedAndPackagesOnlyExplainsItself)
{
    RepositorySummary archived = repository(std::nullopt);
    archived.isPrivate = true;
    archived.isArchived = true;
    EXPECT_EQ(RepoRow(archived, {}).visibilityTag(), QStringLiteral("ARCHIVED"));
    archived.isArchived = false;
    EXPECT_EQ(RepoRow(archived, {}).visibilityTag(), QStringLiteral("PRIVATE"));
    RepositorySummary packages = repository(std::nullopt);
    packages.packagesOnly = true;
    EXPECT_EQ(RepoRow(packages, {}).visibilityTag(), QStringLiteral("PUBLIC"));
    EXPECT_TRUE(RepoRow::helpText(packages, std::nullopt).startsWith(QStringLiteral("Tavrin reaches this through")));
}

} // namespace
