#include "settings/appearance_section.h"
#include "settings/gate_section.h"

#include "platform/defaults_keys.h"
#include "settings_fixture.h"
#include "ui/segment_track.h"
#include "ui/styled_label.h"

namespace {

class ChoiceSectionsTest : public SettingsFixture {
protected:
    static void click(SegmentTrack& track, int index)
    {
        QTest::mouseClick(&track, Qt::LeftButton, {}, track.segmentRects()[index].center().toPoint());
    }

    // The settings as the next start of the app reads them.
    std::unique_ptr<AppWide> nextStart() { return std::make_unique<AppWide>(defaults); }
};

TEST_F(ChoiceSectionsTest, AppearanceStoresEachChoiceForEveryWindowAndTheNextStart)
{
    auto* section = place(new AppearanceSection(wide));
    EXPECT_EQ(section->themeChoice().selectedIndex(), 0);
    EXPECT_EQ(section->tintChoice().selectedIndex(), 0);
    EXPECT_EQ(section->tintNote().text(), u"Tavrin's own teal-green surfaces."_qs);
    EXPECT_FALSE(section->autoNote().isVisibleTo(section));

    struct Case {
        int segment;
        QString stored;
        ThemePreference preference;
        bool showsAutoNote;
    };
    for (const Case& row :
         {Case{2, u"auto"_qs, ThemePreference::automatic, true}, Case{1, u"light"_qs, ThemePreference::light, false},
          Case{0, u"dark"_qs, ThemePreference::dark, false}}) {
        SCOPED_TRACE(row.stored.toStdString());
        click(section->themeChoice(), row.segment);
        EXPECT_EQ(defaults.stringValue(DefaultsKeys::theme), row.stored);
        EXPECT_EQ(wide.themePreference(), row.preference);
        EXPECT_EQ(nextStart()->themePreference(), row.preference);
        EXPECT_EQ(section->themeChoice().selectedIndex(), row.segment);
        EXPECT_EQ(section->autoNote().isVisibleTo(section), row.showsAutoNote);
    }

    click(section->tintChoice(), 1);
    EXPECT_EQ(defaults.stringValue(DefaultsKeys::tint), u"graphite"_qs);
    EXPECT_EQ(nextStart()->tint(), Tint::graphite);
    EXPECT_EQ(window.palette().color(QPalette::Window), Palette::of(Theme::dark, Tint::graphite).bg);
    EXPECT_EQ(section->tintNote().text(),
              u"Neutral grays, with Tavrin's teal accent \u2014 in dark and light alike."_qs);
    click(section->tintChoice(), 0);
    EXPECT_EQ(defaults.stringValue(DefaultsKeys::tint), u"tavrin"_qs);
}

TEST_F(ChoiceSectionsTest, TheAutoSentenceFollowsTheDesktopLive)
{
    auto* section = place(new AppearanceSection(wide));
    wide.setSystemTheme(Theme::dark);
    click(section->themeChoice(), 2);
    EXPECT_EQ(section->autoNote().text(), u"Following the system, which is dark right now."_qs);
    wide.setSystemTheme(Theme::light);
    EXPECT_EQ(section->autoNote().text(), u"Following the system, which is light right now."_qs);
    EXPECT_EQ(wide.theme(), Theme::light);
}

TEST_F(ChoiceSectionsTest, AnUnknownStoredThemeStartsOnDark)
{
    defaults.setString(DefaultsKeys::theme, u"sepia"_qs);
    AppWide started(defaults);
    AppearanceSection section(started);
    EXPECT_EQ(section.themeChoice().selectedIndex(), 0);
}

TEST_F(ChoiceSectionsTest, TheGateStoresItsPolicyAndSaysWhatItMeans)
{
    auto* section = place(new GateSection(wide));
    EXPECT_EQ(section->methodChoice().selectedIndex(), 0);
    EXPECT_EQ(section->coolingChoice().selectedIndex(), 3);
    EXPECT_EQ(section->coolingNote().text(), u"A change has to sit for 4 hours before the gate will merge it. You "
                                             "can read it the moment it opens."_qs);

    struct Case {
        int segment;
        int hours;
        QString sentence;
    };
    for (
        const Case& row :
        {Case{0, 0, u"No wait. The gate still asks you to read every file before it will merge."_qs},
         Case{
             1, 1,
             u"A change has to sit for an hour before the gate will merge it. You can read it the moment it opens."_qs},
         Case{5, 24,
              u"A change has to sit for 24 hours before the gate will merge it. You can read it the moment it "
              "opens."_qs}}) {
        SCOPED_TRACE(row.hours);
        defaults.remove(DefaultsKeys::gatePolicyChosenAt);
        click(section->coolingChoice(), row.segment);
        EXPECT_EQ(defaults.intValue(DefaultsKeys::coolingHours), row.hours);
        EXPECT_EQ(nextStart()->coolingHours(), row.hours);
        EXPECT_EQ(section->coolingNote().text(), row.sentence);
        EXPECT_TRUE(defaults.contains(DefaultsKeys::gatePolicyChosenAt));
    }

    click(section->methodChoice(), 1);
    EXPECT_EQ(defaults.stringValue(DefaultsKeys::mergeMethod), u"merge"_qs);
    EXPECT_EQ(nextStart()->mergeMethod(), MergeMethod::merge);
    EXPECT_TRUE(section->methodNote().text().startsWith(u"Keeps every commit"_qs));
    // Choosing the method already chosen stamps the time of the choice again.
    defaults.remove(DefaultsKeys::gatePolicyChosenAt);
    click(section->methodChoice(), 1);
    EXPECT_TRUE(defaults.contains(DefaultsKeys::gatePolicyChosenAt));

    // A value set elsewhere that no segment stands for marks none and still
    // gets its sentence.
    wide.setCoolingHours(3);
    EXPECT_EQ(section->coolingChoice().selectedIndex(), -1);
    EXPECT_TRUE(section->coolingNote().text().startsWith(u"A change has to sit for 3 hours"_qs));
}

TEST_F(ChoiceSectionsTest, TheGateIsChosenWithTheKeyboardAlone)
{
    auto* section = place(new GateSection(wide));
    SegmentTrack& method = section->methodChoice();
    method.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&method, Qt::Key_Right);
    QTest::keyClick(&method, Qt::Key_Right);
    QTest::keyClick(&method, Qt::Key_Return);
    EXPECT_EQ(wide.mergeMethod(), MergeMethod::rebase);
    EXPECT_EQ(defaults.stringValue(DefaultsKeys::mergeMethod), u"rebase"_qs);
}

} // namespace
