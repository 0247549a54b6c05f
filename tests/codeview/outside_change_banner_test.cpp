/*
 * Checks the banner shown over an edited tab whose file was changed from outside: first its
 * wording and its count of seconds as plain functions, then the widget in the pane. The fixture
 * leaves one tab with unsaved text and a recorded outside change. From there the tests move the
 * record on by clicking the banner's buttons, calling the workspace or replacing the document.
 * They then compare the record, the editor's text and what the banner shows, since a click has to
 * travel through the workspace to the tab's document and back to the banner.
 */
#include "main_pane_fixture.h"

#include "codeview/outside_change_banner.h"
#include "ui/accent_button.h"
#include "ui/colour_dot.h"
#include "ui/outline_button.h"
#include "ui/quiet_button.h"
#include "ui/status_colors.h"

using namespace Qt::StringLiterals;

namespace {

using OutsideStage = OutsideChange::Stage;

TEST(OutsideChangeBannerText, SaysWhatHappenedInEachStage)
{
    using Source = OutsideChange::Source;
    // The seconds appear only in the waiting texts, so rows for the other stages pass 0.
    struct Case {
        OutsideStage stage;
        Source source;
        qint64 seconds;
        QString text;
    };
    // The number given to merged() is the count of conflicting places and picks the sentence: 0
    // speaks of a plain merge, 1 takes "1 place ... is marked", and 3 takes "3 places ... are
    // marked". The source changes the wording but not the advice that follows it.
    const QList<Case> cases{
        {OutsideStage::merged(0), Source::agent, 0,
         u"Your changes are merged into the agent's version. Nothing is saved until you save."_s},
        {OutsideStage::merged(1), Source::agent, 0,
         u"Merged \u2014 1 place where you both changed the same lines is marked <<<<<<< in the file. Keep what "
         "you want, then save."_s},
        {OutsideStage::merged(3), Source::agent, 0,
         u"Merged \u2014 3 places where you both changed the same lines are marked <<<<<<< in the file. Keep "
         "what you want, then save."_s},
        {OutsideStage::asking(), Source::agent, 0, u"The agent changed this file while you were editing it."_s},
        {OutsideStage::waiting(), Source::agent, 12,
         u"Waiting for the agent to finish with this file \u2014 last changed 12s ago. Your changes merge in after "
         "5s of quiet."_s},
        {OutsideStage::deleted(), Source::agent, 0,
         u"The agent deleted this file. Your version is still here, unsaved \u2014 save to put it back."_s},
        // With no agent at work on the checkout, none is named.
        {OutsideStage::merged(0), Source::elsewhere, 0,
         u"Your changes are merged into the version on disk. Nothing is saved until you save."_s},
        {OutsideStage::asking(), Source::elsewhere, 0, u"This file changed on disk while you were editing it."_s},
        {OutsideStage::waiting(), Source::elsewhere, 3,
         u"Waiting for this file to stop changing \u2014 last changed 3s ago. Your changes merge in after 5s of "
         "quiet."_s},
        {OutsideStage::deleted(), Source::elsewhere, 0,
         u"This file was deleted on disk. Your version is still here, unsaved \u2014 save to put it back."_s},
    };
    for (const Case& each : cases)
        EXPECT_EQ(OutsideChangeBanner::text(each.stage, each.source, each.seconds), each.text);
}

TEST(OutsideChangeBannerText, CountsWholeSecondsAndNeverBelowZero)
{
    const QDateTime at(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC);
    // Part seconds are dropped, not rounded: 2999 ms count as 2. A present that lies 4500 ms
    // before the change, as after a clock has been set back, gives 0 and not a negative count.
    EXPECT_EQ(OutsideChangeBanner::secondsSince(at, at.addMSecs(2999)), 2);
    EXPECT_EQ(OutsideChangeBanner::secondsSince(at, at), 0);
    EXPECT_EQ(OutsideChangeBanner::secondsSince(at, at.addMSecs(-4500)), 0);
}

// The banner in the pane over a tab whose file an agent rewrote under edits.
class OutsideChangeBannerTest : public MainPaneTest {
protected:
    void SetUp() override
    {
        MainPaneTest::SetUp();
        m_tab = open(u"README.md"_s);
        // The edit has to come before the write below, because the tests need an outside change
        // that meets unsaved text.
        m_tab->editor().edit(u"# Mine\n"_s);
        write(u"README.md"_s, "# Readme\n\nmore from the agent\n");
        // The change on disk is noticed some time after the write, so the record is waited for.
        // The check after it matters because banner() dereferences the pane's pointer without
        // testing it.
        ASSERT_TRUE(waitUntil([&] { return m_tab->document().outside.has_value(); }));
        ASSERT_NE(m_pane->banner(), nullptr);
    }

    OutsideChangeBanner& banner() const { return *m_pane->banner(); }

    // The titles of the banner's buttons, left to right.
    QStringList titles() const
    {
        // findChildren gives no left-to-right order, so the buttons are collected first and sorted
        // by x. The two button classes are tried separately because each has its own title().
        // isVisibleTo leaves out buttons hidden within the banner, even when the banner itself is
        // not on screen.
        QList<QWidget*> shown;
        for (QWidget* each : banner().findChildren<QWidget*>())
            if (each->isVisibleTo(&banner()) && (qobject_cast<QuietButton*>(each) || qobject_cast<TitledButton*>(each)))
                shown.append(each);
        std::ranges::sort(shown, {}, [](const QWidget* each) { return each->x(); });
        QStringList titles;
        for (QWidget* each : shown)
            titles.append(qobject_cast<QuietButton*>(each) ? qobject_cast<QuietButton*>(each)->title()
                                                            : qobject_cast<TitledButton*>(each)->title());
        return titles;
    }

    // The button's class is part of what is asked: "Merge now" is found as an OutlineButton, "Wait
    // and merge my changes" as an AccentButton. Gives null when no visible button of that class
    // has the title.
    template <typename Button> Button* button(const QString& title) const
    {
        for (Button* each : banner().findChildren<Button*>())
            if (each->title() == title && each->isVisibleTo(&banner()))
                return each;
        return nullptr;
    }

    // Needs a ColourDot inside the banner, as the result of the search is used without a check.
    QColor dot() const { return banner().findChild<ColourDot*>()->colour(); }

    OpenFile* m_tab = nullptr;
};

TEST_F(OutsideChangeBannerTest, WaitingCountsTheQuietSecondsThenMergeNowMerges)
{
    EXPECT_EQ(titles(), (QStringList{u"Discard my changes"_s, u"Wait and merge my changes"_s}));
    EXPECT_EQ(dot(), diskChangeAmber());
    EXPECT_FALSE(banner().isCounting());

    click(button<AccentButton>(u"Wait and merge my changes"_s));
    EXPECT_EQ(m_tab->document().outside->stage, OutsideStage::waiting());
    EXPECT_EQ(titles(), (QStringList{u"Discard my changes"_s, u"Merge now"_s}));
    EXPECT_TRUE(banner().isCounting());
    EXPECT_TRUE(banner().message().contains(u"last changed 0s ago"_s));

    // The count follows the workspace's clock, once a second.
    m_now = m_now.addMSecs(3400);
    // 3400 ms show as 3 whole seconds, and the wait leaves time for the banner's next tick. The
    // step stays below the 5s of quiet that the text names, so the stage is still waiting when the
    // agent writes again.
    ASSERT_TRUE(waitUntil([&] { return banner().message().contains(u"last changed 3s ago"_s); }));
    // A new write by the agent starts the count again.
    write(u"README.md"_s, "# Readme\n\nstill the agent\n");
    ASSERT_TRUE(waitUntil([&] { return banner().message().contains(u"last changed 0s ago"_s); }));

    click(button<OutlineButton>(u"Merge now"_s));
    // Only the kind is compared, so the test does not depend on how many conflicts the merge
    // counts.
    EXPECT_EQ(m_tab->document().outside->stage.kind, OutsideStage::Kind::merged);
    EXPECT_EQ(titles(), QStringList{u"OK"_s});
    EXPECT_FALSE(banner().isCounting());
}

TEST_F(OutsideChangeBannerTest, AMergeWithoutConflictsIsCalmAndOKTakesItAway)
{
    m_workspace->mergeOutsideChange();
    ASSERT_EQ(m_tab->document().outside->stage, OutsideStage::merged(0));
    // A merge without conflicts takes the accent colour, where asking and deleted show the amber
    // of a disk change.
    EXPECT_EQ(dot(), m_pane->look().palette.accent);

    click(button<OutlineButton>(u"OK"_s));

    EXPECT_FALSE(m_tab->document().outside.has_value());
    EXPECT_FALSE(banner().isVisible());
    // Both sides survive: the heading is the one typed in the tab, and the last line is the one
    // the agent added on disk.
    EXPECT_EQ(m_tab->editor().text(), u"# Mine\n\nmore from the agent\n"_s);
}

TEST_F(OutsideChangeBannerTest, DiscardTakesTheFileAsItIsOnDisk)
{
    click(button<QuietButton>(u"Discard my changes"_s));

    EXPECT_FALSE(m_tab->document().outside.has_value());
    // The text now equals the file, so nothing is left to save.
    EXPECT_FALSE(m_tab->document().isDirty);
    EXPECT_EQ(m_tab->editor().text(), u"# Readme\n\nmore from the agent\n"_s);
    EXPECT_FALSE(banner().isVisible());
}

TEST_F(OutsideChangeBannerTest, ADeletedFileOffersOnlyOKAndKeepsTheText)
{
    CodeDocument document = m_tab->document();
    // The stage is set by hand on a copy of the document, which is then given back to the tab. The
    // file itself stays on disk, so this covers the banner's side of a deletion and not the
    // noticing of one.
    document.outside->stage = OutsideStage::deleted();
    m_tab->setDocument(document);
    EXPECT_EQ(titles(), QStringList{u"OK"_s});
    EXPECT_EQ(dot(), diskChangeAmber());

    click(button<OutlineButton>(u"OK"_s));

    EXPECT_FALSE(banner().isVisible());
    EXPECT_EQ(m_tab->editor().text(), u"# Mine\n"_s);
    // OK drops the record only. The typed text was never written, so the tab must stay dirty.
    EXPECT_TRUE(m_tab->document().isDirty);
}

TEST_F(OutsideChangeBannerTest, ItsButtonsActOnTheSelectedTabAndDoNothingOnceTheRecordIsGone)
{
    // A banner built from an older copy of the record.
    OutsideChangeBanner stale(*m_workspace, *m_tab->document().outside);
    m_workspace->dismissOutsideChange();
    // This banner is never shown, so its buttons' signals are emitted directly instead of being
    // clicked with the mouse. It still holds the record as it was before the dismissal, and acting
    // on that copy must not bring the record back.
    for (AccentButton* each : stale.findChildren<AccentButton*>())
        Q_EMIT each->clicked();
    EXPECT_FALSE(m_tab->document().outside.has_value());
}

} // namespace
