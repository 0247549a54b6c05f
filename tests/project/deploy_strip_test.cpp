/*
 * Follows watched deployments from the stored list down to clicks on a row of the strip. A test
 * builds watches with watchOf, hands them to the DeployWatch of a ForgeServices and lays a
 * DeployStrip over it on the fixture's host. The dot, summary, site address and pipeline lines are
 * worked out from plain values, so much of the checking calls those functions directly with no
 * widget. The ForgeServices objects of a test share the fixture's `defaults`, which is how one of
 * them can see what another stored. Addresses that a strip opens are caught in `launched`.
 */
#include "project_screen_fixture.h"

#include "forge/deploy_watch.h"
#include "forge/forge_services.h"
#include "project/deploy_strip.h"
#include "project/deploy_strip_row.h"
#include "screenkit/ci_dot.h"
#include "screenkit/ci_state_text.h"
#include "screenkit/pipeline_list.h"
#include "support/wait_until.h"
#include "ui/kit_button.h"
#include "ui/styled_label.h"

#include <QTest>

namespace {

using Check = CommitPipeline::Check;
using Deployment = CommitPipeline::Deployment;
using Phase = DeployWatch::Phase;

// The text is read as Latin-1, so an address written here has to stay plain ASCII.
QUrl url(const char* text)
{
    return QUrl(QString::fromLatin1(text));
}

// Just the ref, the pipeline and the phase vary between watches. The merge time is taken at the
// call, so a watch always starts out fresh. A null pipeline stands for a commit that has not been
// read yet, which is different from a pipeline whose lists are null or empty.
DeployWatch::Watch watchOf(const QString& ref, std::optional<CommitPipeline> pipeline, Phase phase = Phase::watching)
{
    DeployWatch::Watch watch;
    watch.slug = RepoSlug{QStringLiteral("acme"), QStringLiteral("lights")};
    watch.ref = ref;
    watch.title = QStringLiteral("Ship the lights");
    watch.base = QStringLiteral("main");
    watch.oid = QStringLiteral("0123456789abcdef");
    watch.mergedAt = QDateTime::currentDateTimeUtc();
    watch.pipeline = std::move(pipeline);
    watch.phase = phase;
    return watch;
}

class DeployStripTest : public ProjectScreenTest {
protected:
    // The strip gets `host` as its parent, so tests do not delete it. Showing the host and running
    // the event loop once gives the rows their places, which the mouse clicks in the tests depend
    // on.
    DeployStrip* makeStrip(DeployWatch& watch)
    {
        auto* strip = new DeployStrip(watch, &host);
        // The first callback records the address instead of launching it, so a test can compare
        // what a click opened.
        strip->setAddressOpener(
            AddressOpener([this](const QUrl& opened) { launched.append(opened); }, [](const QUrl&) { return false; }));
        strip->resize(1000, 200);
        host.show();
        QCoreApplication::processEvents();
        return strip;
    }

    // Filled by the opener that makeStrip installs, in the order of opening.
    QList<QUrl> launched;
};

TEST_F(DeployStripTest, TheKeptWatchesShowNewestFirstAndAClosedLineIsGoneForGood)
{
    {
        // This object is gone at the end of the block, so the next ForgeServices can know these
        // watches only through what was written to `defaults`. Four go in and three come back,
        // with #4 in front.
        ForgeServices first(defaults, wide.transport());
        first.deploys().setWatches({watchOf(QStringLiteral("#4"), std::nullopt), watchOf(QStringLiteral("#3"), std::nullopt),
                          watchOf(QStringLiteral("#2"), std::nullopt), watchOf(QStringLiteral("#1"), std::nullopt)});
    }
    ForgeServices forges(defaults, wide.transport());
    DeployWatch& watch = forges.deploys();
    ASSERT_EQ(watch.watches().size(), 3);
    DeployStrip* strip = makeStrip(watch);
    ASSERT_TRUE(strip->isVisible());
    ASSERT_EQ(strip->rows().size(), 3);
    auto* close = strip->rows().front()->findChild<KitButton*>(QStringLiteral("stripClose"));
    EXPECT_EQ(close->toolTip(), QStringLiteral("Stop watching #4"));
    QTest::mouseClick(close, Qt::LeftButton);
    // The row may leave after mouseClick has returned, so the count is polled rather than read
    // once.
    ASSERT_TRUE(waitUntil([&] { return strip->rows().size() == 2; }));
    // Yet another ForgeServices over the same `defaults` has #3 in front, which shows that closing
    // #4 changed the stored list and not just the rows on screen.
    EXPECT_EQ(ForgeServices(defaults, wide.transport()).deploys().watches().front().ref, QStringLiteral("#3"));

    // No events run between this call and the check, so the strip has to hide within setWatches
    // itself.
    watch.setWatches({});
    EXPECT_FALSE(strip->isVisible());
}

// The table checks three functions on the same watch, so a change to how a phase or a read is
// judged shows up in the dot, the words and the link together. One row of it is then shown in a
// real strip.
TEST_F(DeployStripTest, DotSummaryAndSiteFollowThePhaseAndTheRead)
{
    const CommitPipeline failedCheck{
        QStringLiteral("abc"), QList<Check>{{QStringLiteral("build"), CIState::failed, std::nullopt}}, std::nullopt};
    // Preview passed but has no site address, just a log address. The expected site therefore has
    // to come from Production, the second deployment, and a log address must not be offered in its
    // place.
    const CommitPipeline live{
        QStringLiteral("abc"), QList<Check>{{QStringLiteral("build"), CIState::passed, std::nullopt}},
        QList<Deployment>{
            {QStringLiteral("Preview"), CIState::passed, std::nullopt, url("https://logs.example.com/1")},
            {QStringLiteral("Production"), CIState::passed, url("https://lights.example.com"), std::nullopt}}};
    // Null lists mean that reading was not possible. Empty lists would mean that it was, with
    // nothing reported; the notices for the two differ.
    const CommitPipeline unread{QStringLiteral("abc"), std::nullopt, std::nullopt};
    // One of the two checks has passed, which gives "1 of 2 checks done". The running Staging
    // deployment is not part of that count and gets its own words.
    const CommitPipeline halfway{
        QStringLiteral("abc"),
        QList<Check>{{QStringLiteral("a"), CIState::passed, std::nullopt},
                     {QStringLiteral("b"), CIState::running, std::nullopt}},
        QList<Deployment>{{QStringLiteral("Staging"), CIState::running, std::nullopt, std::nullopt}}};
    // The phase can outrank the read: a failed check under `gaveUp` expects a waiting dot, not a
    // failed one, while its summary still names the failed build. A null site means that no link
    // is offered.
    const struct {
        const char* name;
        DeployWatch::Watch watch;
        CIState dot;
        const char* summary;
        std::optional<QUrl> site;
    } cases[] = {
        {"nothing ran", watchOf("main", std::nullopt, Phase::nothingRan), CIState::skipped,
         "Nothing ran on this commit.", std::nullopt},
        {"nothing readable", watchOf("main", unread, Phase::nothingRan), CIState::skipped,
         "Tavrin can't read checks — give its GitHub App read access to Checks and Commit statuses.", std::nullopt},
        {"gave up failing", watchOf("#7", failedCheck, Phase::gaveUp), CIState::waiting,
         "build failed · stopped watching after 45 minutes", std::nullopt},
        {"no read yet", watchOf("#7", std::nullopt), CIState::waiting, "Waiting for checks to start…", std::nullopt},
        {"live", watchOf("#7", live, Phase::finished), CIState::passed,
         "Check passed · Live on Preview · Live on Production", url("https://lights.example.com")},
        {"halfway", watchOf("#7", halfway), CIState::running, "1 of 2 checks done · Staging deploying", std::nullopt},
    };
    // EXPECT is used so that one wrong row does not hide the rows after it, and the row's name
    // tells which one failed.
    for (const auto& row : cases) {
        EXPECT_EQ(DeployStripRow::dotState(row.watch), row.dot) << row.name;
        // The expected words hold a middle dot, a dash and an ellipsis, so they must be decoded as
        // UTF-8; Latin-1 would garble them.
        EXPECT_EQ(row.watch.summary(), QString::fromUtf8(row.summary)) << row.name;
        EXPECT_EQ(DeployStripRow::siteURL(row.watch), row.site) << row.name;
    }

    // Something failed: the summary takes the dot's colour, amber for a
    // watch that gave up.
    ForgeServices forges(defaults, wide.transport());
    DeployWatch& watch = forges.deploys();
    // Index 2 is the "gave up failing" row. Inserting or moving rows above it changes what the
    // rest of this test looks at.
    watch.setWatches({cases[2].watch});
    DeployStrip* strip = makeStrip(watch);
    auto* summary = strip->findChild<StyledLabel*>(QStringLiteral("deploySummary"));
    EXPECT_EQ(summary->colour(), QColor(232, 160, 32));
    // A watch that has given up has nothing left to stop, so the tooltip differs from the "Stop
    // watching #4" of one still watching.
    EXPECT_EQ(strip->findChild<KitButton*>(QStringLiteral("stripClose"))->toolTip(), QStringLiteral("Dismiss"));
    // Without a site address the button is not merely hidden or disabled: it is not found in the
    // strip at all.
    EXPECT_EQ(strip->findChild<QWidget*>(QStringLiteral("openSite")), nullptr);
}

// Deployments come first and keep their given order, so the passed Preview stays ahead of the
// failed Production. Checks follow with failures first, which puts "a-lint" last despite its name.
// Within a state, numbers in names compare by value, so "test 2" comes before "test 10".
TEST_F(DeployStripTest, PipelineLinesOrderChecksByStateThenNameAndPickTheirAddresses)
{
    const CommitPipeline pipeline{
        QStringLiteral("abc"),
        QList<Check>{{QStringLiteral("a-lint"), CIState::passed, url("https://ci.example.com/lint")},
                     {QStringLiteral("test 10"), CIState::failed, url("https://ci.example.com/10")},
                     {QStringLiteral("test 2"), CIState::failed, std::nullopt}},
        QList<Deployment>{{QStringLiteral("Preview"), CIState::passed, std::nullopt, url("https://logs.example.com/p")},
                          {QStringLiteral("Production"), CIState::failed, url("https://lights.example.com"),
                           url("https://logs.example.com/q")}}};
    using Line = PipelineList::Line;
    // Production has both a site and a log address, and its line takes the log one. A passed
    // deployment has no state word, whereas a passed check says "passed". The failed "test 2" has
    // no address and still gets a line.
    EXPECT_EQ(PipelineList::lines(pipeline),
              (QList<Line>{
                  {CIState::passed, "Preview", std::nullopt, url("https://logs.example.com/p")},
                  {CIState::failed, "Production", QStringLiteral("failed"), url("https://logs.example.com/q")},
                  {CIState::failed, "test 2", QStringLiteral("failed"), std::nullopt},
                  {CIState::failed, "test 10", QStringLiteral("failed"), url("https://ci.example.com/10")},
                  {CIState::passed, "a-lint", QStringLiteral("passed"), url("https://ci.example.com/lint")},
              }));
    EXPECT_TRUE(PipelineList::notices(pipeline).isEmpty());

    // The check list is null here and the deployment list is empty, so the notice is about access
    // and not about a commit where nothing has reported.
    EXPECT_EQ(PipelineList::notices({QStringLiteral("abc"), std::nullopt, QList<Deployment>{}}),
              QStringList{"Tavrin can't read checks — give its GitHub App read access to Checks and Commit statuses."});
    // The commit id is cut to its first seven characters, from "0123456789" to "0123456". The next
    // check has an id shorter than that, which must come through whole.
    EXPECT_EQ(PipelineList::notices({QStringLiteral("0123456789"), QList<Check>{}, QList<Deployment>{}}),
              QStringList{"Nothing has reported on 0123456 yet."});
    EXPECT_EQ(PipelineList::notices({QStringLiteral("abc"), QList<Check>{}, QList<Deployment>{}}),
              QStringList{"Nothing has reported on abc yet."});
}

TEST_F(DeployStripTest, ALineInTheDetailsClosesThemAndOpensItsAddress)
{
    const CommitPipeline pipeline{
        QStringLiteral("abc"),
        QList<Check>{{QStringLiteral("build"), CIState::failed, url("https://ci.example.com/b")},
                     {QStringLiteral("docs"), CIState::passed, std::nullopt}},
        QList<Deployment>{}};
    ForgeServices forges(defaults, wide.transport());
    DeployWatch& watch = forges.deploys();
    watch.setWatches({watchOf(QStringLiteral("#9"), pipeline)});
    DeployStrip* strip = makeStrip(watch);
    DeployStripRow* row = strip->rows().front();
    // The details are reached by a real click on the row, and the wait below lets them appear
    // before their lines are clicked.
    QTest::mouseClick(row->findChild<QWidget*>(QStringLiteral("showDetails")), Qt::LeftButton);
    ASSERT_NE(row->details(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return row->details()->isVisible(); }));
    // "build" failed and "docs" passed, so the order of the pipeline lines puts "build" at index 0
    // and "docs" at index 1.
    const QList<KitButton*> lines = row->details()->findChildren<KitButton*>(QStringLiteral("pipelineRow"));
    ASSERT_EQ(lines.size(), 2);
    // With no address there is nothing to open, so the line is disabled and its tooltip is just
    // the name.
    EXPECT_FALSE(lines[1]->isEnabled());
    EXPECT_EQ(lines[1]->toolTip(), QStringLiteral("docs"));
    EXPECT_EQ(lines[0]->toolTip(), QStringLiteral("Open https://ci.example.com/b"));
    QTest::mouseClick(lines[0], Qt::LeftButton);
    EXPECT_EQ(launched, QList<QUrl>{url("https://ci.example.com/b")});
    // Closed may mean that the details are gone or just hidden. Both pass, and the null test keeps
    // the second call from going through a null pointer.
    EXPECT_FALSE(row->details() && row->details()->isVisible());
}

TEST_F(DeployStripTest, DotsGrowWithTheTextScaleAndSummariseTheirState)
{
    // The dot is made before the look is set, so its size has to follow the look in force when
    // asked: 8 at scale 1.5 gives 12.
    CIDot dot(CIState::running, 8, &host);
    LookScope::set(&host, Look{Palette::darkTavrin(), Theme::dark, 1.5});
    EXPECT_EQ(dot.sizeHint(), QSize(12, 12));
    EXPECT_TRUE(dot.isRing());
    EXPECT_EQ(dot.colour(), QColor(232, 160, 32));
    CIDot skipped(CIState::skipped, 7, &host);
    EXPECT_EQ(skipped.colour(), Palette::darkTavrin().dim);
    EXPECT_EQ(checksText(CIState::failed), QStringLiteral("Checks failing"));
    EXPECT_EQ(checksText(CIState::waiting), QStringLiteral("Checks queued"));
}

} // namespace
