/*
 * Draws the project screens from the demo bench and saves them as pictures, and measures whether
 * task badges can be read after a change of look. SetUp fills the store and makes the output
 * folder, and renderEveryLook then sets one look after another on the shared host and grabs the
 * given widget in each. The picture tests check only that a file was saved, so what is in it is
 * left to the eye, while the badge test reads pixels itself. The deploy strip is fed with made-up
 * watches, so it needs no forge.
 */
#include "project_screen_fixture.h"

#include "forge/deploy_watch.h"
#include "forge/forge_services.h"
#include "model/demo_bench.h"
#include "model/remote_source.h"
#include "project/deploy_strip.h"
#include "project/deploy_strip_row.h"
#include "project/project_detail_view.h"
#include "model/project_figures_cache.h"
#include "project/project_list_view.h"
#include "project/project_peek.h"
#include "support/contrast.h"
#include "support/wait_until.h"
#include "tasks/task_board_maker.h"
#include "tasks/task_card.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Renders every screen of the project area from the demo bench, in both themes
// and at both ends of the text scale, under screens/bench beside the test
// executable, for a person to look at.
class ProjectScreensTest : public ProjectScreenTest {
protected:
    // The base SetUp comes first, as it checks the store and gives host its look. The seeding then
    // needs the categories by name, so they are read before it.
    void SetUp() override
    {
        ProjectScreenTest::SetUp();
        auto categories = SeedData::categoriesByName(*context);
        ASSERT_TRUE(categories);
        ASSERT_TRUE(SeedData::seedIfNeeded(*context, defaults, *categories, QDateTime::currentDateTimeUtc()));
        // The folder is beside the executable and not in the fixture's temporary directory, so the
        // pictures outlast the run. A later run overwrites those of the same name, and mkpath also
        // succeeds when the folder is there.
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/bench");
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    // The first demo project whose category ties it to a repository, given one
    // with a read default branch so the facts row shows it all.
    Project* linkedDemoProject()
    {
        const QList<Project*> projects = context->fetch<Project>().value();
        for (Project* project : projects)
            if (project->linksToGitHub() && !project->isFinished()) {
                auto* remote = context->insert(ModelObject::make<RemoteSource>(
                    QStringLiteral("harbor"), QStringLiteral("lights"), QString(), Provider::github));
                remote->setCachedDefaultBranch(QStringLiteral("main"));
                remote->setCachedDefaultBranchOid(QStringLiteral("0f3c9a27be"));
                remote->setCachedDefaultBranchChecksRaw(QStringLiteral("passed"));
                // 7200 seconds back, so the last sync reads as two hours ago on every run.
                remote->setLastSyncedAt(QDateTime::currentDateTimeUtc().addSecs(-7200));
                project->setRemote(remote);
                return project;
            }
        // Reached when each project is finished or has no category that links to a repository. The
        // caller has to check for null.
        return nullptr;
    }

    // Saves four pictures, two themes by two text scales. The look is set on host, so the widget
    // must be host itself or one that takes its look from it. Host is left in the last look, light
    // at 1.6.
    void renderEveryLook(QWidget& widget, const QString& name)
    {
        for (const auto& [theme, themeName] : {std::pair{Theme::dark, "dark"}, {Theme::light, "light"}}) {
            for (double scale : {1.0, 1.6}) {
                LookScope::set(&host, Look{Palette::of(theme, Tint::tavrin), theme, scale});
                // Handling one round of events can set off more, such as a new layout and then a
                // repaint, so several passes run before the grab.
                for (int i = 0; i < 4; ++i)
                    QCoreApplication::processEvents();
                // The list in the first look becomes project-list-dark-1.0.png. Passing all the
                // parts to one arg call fills them in together, so a percent sign in the folder's
                // path is not taken for a placeholder.
                const QString file =
                    QStringLiteral("%1/%2-%3-%4.png")
                        .arg(folder, name, QLatin1StringView(themeName), QString::number(scale, 'f', 1));
                ASSERT_TRUE(widget.grab().toImage().save(file)) << file.toStdString();
            }
        }
    }

    QString folder;
};

TEST_F(ProjectScreensTest, RendersTheListThePageAndTheQuickLook)
{
    host.resize(1280, 780);
    host.show();
    {
        // Declared before the list that uses it, so it is destroyed after it. The block ends the
        // list before the page is made on the same host.
        ProjectFiguresCache figures(*context);
        ProjectListView list(state, *context, figures, &host);
        list.resize(host.size());
        list.show();
        renderEveryLook(list, QStringLiteral("project-list"));
    }
    // The link is added only now, so the list pictures above show the demo bench as it was seeded.
    Project* project = linkedDemoProject();
    ASSERT_NE(project, nullptr);
    {
        ProjectDetailView page(state, *context, taskBoardMaker(state, *context, *clock), project->id(),
                               ProjectDetailView::Back::shown, &host);
        // Rollups are looked up by the remote's key, here github:harbor/lights, so the entry must
        // use exactly that text to reach this page.
        page.setRollups({{project->remote()->key(), ProjectRollup{.minor = 3, .ready = 1}}});
        page.resize(host.size());
        page.show();
        renderEveryLook(page, QStringLiteral("project-page"));
    }
    {
        state.looks().setPeekProjectID(project->id());
        ProjectPeek peek(state, *context, taskBoardMaker(state, *context, *clock), project->id(), &host);
        peek.show();
        // Grabs the whole host, to have the quick look together with what is around it. The list
        // and the page must be gone by now, or they would be in the picture too.
        renderEveryLook(host, QStringLiteral("project-quick-look"));
    }
}

// A project page paints its task cards' badges in the inks of the look it is
// shown in: when it first shows in the light look, and when the look turns
// from dark to light while it shows, not in the dark inks a card took when it
// was made.
TEST_F(ProjectScreensTest, TheLightLooksFirstPaintOfAProjectPageReadsOnItsCards)
{
    const Look light{Palette::of(Theme::light, Tint::tavrin), Theme::light, 1.6};
    const Look dark{Palette::of(Theme::dark, Tint::tavrin), Theme::dark, 1.6};
    const QList<Project*> projects = context->fetch<Project>().value();
    // Looks for a project with a dated task, so that at least one of its cards has a badge to
    // measure.
    const auto withBadges = std::ranges::find_if(projects, [](const Project* project) {
        return std::ranges::any_of(project->tasks(), [](const ProjectTask* task) { return task->due().has_value(); });
    });
    // The iterator is dereferenced below, which must not happen at the end of the list.
    ASSERT_NE(withBadges, projects.end());
    host.resize(1280, 860);
    host.show();
    // In the first round the page is made in the light look and stays in it. In the second it is
    // made in the dark look and turned to light while it shows.
    for (const Look& shownIn : {light, dark}) {
        SCOPED_TRACE(shownIn.theme == Theme::light ? "shown in the light look" : "turned from dark to light");
        // Set before the page is made, since the cards take their first inks from the look they
        // are made in.
        LookScope::set(&host, shownIn);
        ProjectDetailView page(state, *context, taskBoardMaker(state, *context, *clock), (*withBadges)->id(),
                               ProjectDetailView::Back::shown, &host);
        page.resize(host.size());
        page.show();
        QList<TaskCard*> cards;
        // Cards are laid out after they are made, and again when the look
        // turns: wait for one shown with its badges placed, not only counted.
        const auto laidOut = [&] {
            // The cards are searched for again on each poll, so the list kept for the measuring
            // below holds those of the last poll and not ones the board may have replaced.
            cards = page.findChildren<TaskCard*>();
            return std::ranges::any_of(
                cards, [](const TaskCard* card) { return card->isVisible() && !card->badgeBoxes().isEmpty(); });
        };
        ASSERT_TRUE(waitUntil(laidOut));
        // Changes the look only in the second round. In the first it sets the same one again.
        LookScope::set(&host, light);
        ASSERT_TRUE(waitUntil(laidOut));
        int badges = 0;
        for (TaskCard* card : std::as_const(cards)) {
            if (!card->isVisible())
                continue;
            const QImage painted = card->grab().toImage();
            // Texts and boxes are matched by index. The text is used only to name a badge in a
            // failure, and value gives an empty string if there is none at that index.
            const QStringList texts = card->badgeTexts();
            const QList<QRectF> boxes = card->badgeBoxes();
            for (qsizetype index = 0; index < boxes.size(); ++index, ++badges) {
                const QRect box = boxes[index].toAlignedRect();
                // The boxes are in widget coordinates and the grabbed image in device pixels. At a
                // device ratio of 2, a box at 10,4 sized 40 by 16 covers the pixels from 20,8
                // sized 80 by 32.
                const QRect pixels(box.topLeft() * painted.devicePixelRatio(),
                                   box.size() * painted.devicePixelRatio());
                // Measured against the light card colour in both rounds, so inks left over from
                // the dark look show up as weak contrast.
                EXPECT_GE(strongestContrast(painted, pixels, light.palette.card), 3.0)
                    << texts.value(index).toStdString() << " on " << card->titleText().toStdString();
            }
        }
        // Without this the test would pass when no badge was measured at all.
        EXPECT_GT(badges, 0);
    }
}

TEST_F(ProjectScreensTest, RendersTheDeployStripAndItsDetails)
{
    using Check = CommitPipeline::Check;
    using Deployment = CommitPipeline::Deployment;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Builds a watch from its pipeline, with main as the base. The commit ID is copied out before
    // the pipeline is moved, as it could not be relied on afterwards.
    const auto watch = [&now](const char* ref, const char* title, CommitPipeline pipeline, DeployWatch::Phase phase) {
        DeployWatch::Watch made;
        made.ref = QString::fromUtf8(ref);
        made.title = QString::fromUtf8(title);
        made.base = QStringLiteral("main");
        made.oid = pipeline.oid;
        made.mergedAt = now;
        made.pipeline = std::move(pipeline);
        made.phase = phase;
        return made;
    };
    ForgeServices forges(defaults, wide.transport());
    DeployWatch& watches = forges.deploys();
    // One watch for each of three phases. The second has no deployment list and the third an empty
    // one, so both forms reach the strip, and the second also has a failed check beside a running
    // one.
    watches.setWatches({
        watch(
            "#42", "Ship the new content model",
            {QStringLiteral("9c1e2f04aa"),
             QList<Check>{{QStringLiteral("build"), CIState::passed, QUrl(QStringLiteral("https://ci.example.com/1"))},
                          {QStringLiteral("lint"), CIState::passed, std::nullopt}},
             QList<Deployment>{{QStringLiteral("Production"), CIState::passed,
                                QUrl(QStringLiteral("https://lights.example.com")), std::nullopt}}},
            DeployWatch::Phase::finished),
        watch(
            "#41", "Move the images to the bucket",
            {QStringLiteral("77ab03e1"),
             QList<Check>{{QStringLiteral("test 2"), CIState::failed, QUrl(QStringLiteral("https://ci.example.com/2"))},
                          {QStringLiteral("test 10"), CIState::running, std::nullopt}},
             std::nullopt},
            DeployWatch::Phase::watching),
        watch("main", "New commit on main", {QStringLiteral("5d0e9b"), QList<Check>{}, QList<Deployment>{}},
              DeployWatch::Phase::gaveUp),
    });
    // The strip at the foot of a window-wide area, as the bench window places it.
    host.resize(1280, 240);
    // The stretch takes all the spare height and so pushes the strip to the bottom. Adding the
    // strip to the layout makes it a child of host, which then owns it.
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    auto* strip = new DeployStrip(watches);
    column->addWidget(strip);
    host.show();
    renderEveryLook(host, QStringLiteral("deploy-strip"));
    // value gives null when there is no second row, so a missing row fails the check below and
    // does not read past the end.
    DeployStripRow* row = strip->rows().value(1);
    ASSERT_NE(row, nullptr);
    // The details are asked for only after they have been toggled open, and are then saved as a
    // picture of their own.
    row->toggleDetails();
    ASSERT_NE(row->details(), nullptr);
    renderEveryLook(*row->details(), QStringLiteral("deploy-strip-details"));
}

} // namespace
