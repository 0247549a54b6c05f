/*
 * Checks how AppWide loads its settings, falls back on missing or unreadable values, stores and
 * announces changes, and judges how old a read or a running clock is. A test writes the settings
 * text to a temporary file, opens a Defaults on that path and builds AppWide over it, in that
 * order, so the text is there before loading starts. Where persistence matters, a second AppWide
 * over the same Defaults plays the later launch. The staleness test passes in its own time, so it
 * does not depend on the machine's clock.
 */
#include "app/app_wide.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "support/case_name.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Settings written as a file, the way a user or an older build may leave them.
class SettingsFile {
public:
    // The local QFile closes when the constructor returns, so the text is on disk before a
    // Defaults opens the path. A failed open is not reported here.
    explicit SettingsFile(const QByteArray& text)
    {
        QFile file(path());
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
    QString path() const { return dir_.filePath(QStringLiteral("settings.ini")); }

private:
    // Deletes the folder when it is destroyed. The tests declare their SettingsFile first, so it
    // outlives the Defaults that uses the path.
    QTemporaryDir dir_;
};

TEST(AppWideSettings, AFreshStoreGivesTheAbsentValuesAndWritesNoPolicyStamp)
{
    SettingsFile file("");
    Defaults defaults(file.path());
    AppWide wide(defaults);
    EXPECT_EQ(wide.themePreference(), ThemePreference::dark);
    EXPECT_EQ(wide.tint(), Tint::tavrin);
    EXPECT_EQ(wide.theme(), Theme::dark);
    EXPECT_EQ(wide.textScale(), 1.0);
    EXPECT_EQ(wide.listSort(), ProjectSort::stage);
    EXPECT_TRUE(wide.listSortAscending());
    EXPECT_EQ(wide.mergeMethod(), MergeMethod::squash);
    EXPECT_EQ(wide.coolingHours(), 4);
    EXPECT_EQ(wide.branchPrefix(), BranchPrefix::none);
    EXPECT_TRUE(wide.showsMenuBarClock());
    // The merge method and cooling hours read above are only fallbacks, so loading them must
    // neither count as a choice nor write a stamp to the store.
    EXPECT_FALSE(wide.policyChosenAt());
    EXPECT_FALSE(defaults.contains(DefaultsKeys::gatePolicyChosenAt));
    EXPECT_EQ(wide.cloudMarks(), CloudStore::Marks{});
}

// A settings file with values of the wrong type falls back key by key; the
// readable values beside them are kept.
TEST(AppWideSettings, UnreadableValuesFallBackKeyByKeyAndTheRestLoads)
{
    SettingsFile file("[General]\n"
                      "theme=Auto\n"
                      "tint=graphite\n"
                      "textScale=huge\n"
                      "listSort=name\n"
                      "listSortAscending=maybe\n"
                      "mergeMethod=rebase\n"
                      "coolingHours=2.5\n"
                      "branchPrefix=Feature\n"
                      "showsMenuBarClock=false\n"
                      "syncEmail=me@example.com\n"
                      "lastReadAt=yesterday\n"
                      "cloudMarks=@ByteArray(not json)\n"
                      "\x01\x02garbage line without equals\n");
    Defaults defaults(file.path());
    AppWide wide(defaults);
    EXPECT_EQ(wide.themePreference(), ThemePreference::dark); // "Auto" is not "auto"
    EXPECT_EQ(wide.tint(), Tint::graphite);
    EXPECT_EQ(wide.textScale(), 1.0);
    EXPECT_EQ(wide.listSort(), ProjectSort::name);
    EXPECT_TRUE(wide.listSortAscending());
    EXPECT_EQ(wide.mergeMethod(), MergeMethod::rebase);
    // 2.5 is a number but not a whole one, so the absent value 4 is used instead of a rounded 2 or
    // 3.
    EXPECT_EQ(wide.coolingHours(), 4);
    EXPECT_EQ(wide.branchPrefix(), BranchPrefix::none);
    EXPECT_FALSE(wide.showsMenuBarClock());
    EXPECT_EQ(wide.syncEmail(), QStringLiteral("me@example.com"));
    EXPECT_FALSE(wide.lastReadAt());
    EXPECT_EQ(wide.cloudMarks(), CloudStore::Marks{});
    // A merge policy was stored without its time: it counts as chosen now.
    EXPECT_TRUE(wide.policyChosenAt());
    EXPECT_TRUE(defaults.dateValue(DefaultsKeys::gatePolicyChosenAt));
}

struct ScaleCase {
    std::string name;
    // Raw text placed after "textScale=", which lets a case store something that is not a number.
    QByteArray stored;
    double loaded;
};

class AppWideTextScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(AppWideTextScale, LoadsClampedWithZeroAsActualSize)
{
    SettingsFile file("[General]\ntextScale=" + GetParam().stored + "\n");
    Defaults defaults(file.path());
    EXPECT_DOUBLE_EQ(AppWide(defaults).textScale(), GetParam().loaded);
}

// 2.0 and 0.5 come back as the ends of the range, 1.6 and 0.8. Zero is not raised to 0.8 but gives
// 1.0. So does nan, which needs its own handling because ordered comparisons with it are false and
// a plain clamp may let it through.
INSTANTIATE_TEST_SUITE_P(Stored, AppWideTextScale,
                         testing::Values(ScaleCase{"above", "2.0", 1.6}, ScaleCase{"below", "0.5", 0.8},
                                         ScaleCase{"zero", "0", 1.0}, ScaleCase{"inside", "1.3", 1.3},
                                         ScaleCase{"not_a_number", "nan", 1.0}),
                         CaseName{});

TEST(AppWideSettings, SettersWriteThroughButAnnounceOnlyChanges)
{
    SettingsFile file("");
    Defaults defaults(file.path());
    AppWide wide(defaults);
    // Attached after construction, so the counts below come from the setters alone.
    QSignalSpy spy(&wide, &AppWide::changed);

    wide.setThemePreference(ThemePreference::dark); // equal: written, not announced
    EXPECT_EQ(defaults.stringValue(DefaultsKeys::theme), QStringLiteral("dark"));
    EXPECT_EQ(spy.count(), 0);

    wide.setThemePreference(ThemePreference::automatic);
    EXPECT_EQ(defaults.stringValue(DefaultsKeys::theme), QStringLiteral("auto"));
    EXPECT_EQ(spy.count(), 1);

    wide.setSyncEmail(QStringLiteral("a@b.c"));
    wide.setSyncEmail(std::nullopt);
    // Clearing the address must remove the key set one line earlier, not leave an empty value
    // behind.
    EXPECT_FALSE(defaults.contains(DefaultsKeys::syncEmail));

    // Choosing a merge policy here stamps when it was chosen.
    wide.setCoolingHours(8);
    EXPECT_EQ(defaults.intValue(DefaultsKeys::coolingHours), 8);
    // The store began empty, so this stamp can only come from the setCoolingHours call.
    EXPECT_TRUE(wide.policyChosenAt());

    // A later launch reads what was written.
    AppWide again(defaults);
    EXPECT_EQ(again.themePreference(), ThemePreference::automatic);
    EXPECT_EQ(again.coolingHours(), 8);
}

TEST(AppWideSettings, CloudMarksSurviveARoundTrip)
{
    SettingsFile file("");
    Defaults defaults(file.path());
    CloudStore::Marks marks;
    marks.received.insert(QStringLiteral("projects"), QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC));
    marks.user = QUuid::createUuid();
    // Each AppWide here is a temporary that is gone at the end of its statement, so the marks can
    // reach the second one only through Defaults.
    AppWide(defaults).setCloudMarks(marks);
    EXPECT_EQ(AppWide(defaults).cloudMarks(), marks);
}

TEST(AppWideStatus, StaleReadsAndClocksElsewhereUseTheirLimits)
{
    SettingsFile file("");
    Defaults defaults(file.path());
    AppWide wide(defaults);
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

    wide.setLastReadAt(now.addSecs(-60));
    wide.refreshIfStale(now);
    // Exactly 60 seconds old still counts as fresh; one second more, 61, raises the token.
    EXPECT_EQ(wide.refreshToken(), 0);
    wide.refreshIfStale(now.addSecs(1));
    EXPECT_EQ(wide.refreshToken(), 1);
    // Read before the clock stepped back ten minutes.
    wide.setLastReadAt(now.addSecs(600));
    // The read lies 600 seconds ahead, so its age is negative. A check for "older than 60 seconds"
    // alone would call it fresh and leave the token at 1.
    wide.refreshIfStale(now);
    EXPECT_EQ(wide.refreshToken(), 2);

    const QUuid project = QUuid::createUuid();
    // A clock started exactly 12 hours ago no longer counts, while one at 11 hours 59 minutes
    // does. The third is the most recent but belongs to another project, so it would show up if
    // the project were ignored.
    wide.setRunningElsewhere({{QUuid::createUuid(), {project, now.addSecs(-12 * 3600)}},
                              {QUuid::createUuid(), {project, now.addSecs(-(11 * 3600 + 59 * 60))}},
                              {QUuid::createUuid(), {QUuid::createUuid(), now.addSecs(-60)}}});
    EXPECT_EQ(wide.runningElsewhereSince(project, now), now.addSecs(-(11 * 3600 + 59 * 60)));
    EXPECT_FALSE(wide.runningElsewhereSince(QUuid::createUuid(), now));
}

} // namespace
