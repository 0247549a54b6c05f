/*
 * Stacks the gate's side sections and merge bar in one column and saves pictures of it, checking
 * only that the folder and the images can be written, not how they look. The fixture's constructor
 * fills the inputs, the remote and the record with sample data, and a test changes these before
 * its first picture. The render helper then takes the view state the test made, or makes one, and
 * builds a new column on it. One call writes four images, for two themes at two text scales.
 */
#include "gate_side_fixture.h"

#include "gate/checklist_section.h"
#include "gate/checks_section.h"
#include "gate/commits_section.h"
#include "gate/cooling_section.h"
#include "gate/dependency_brief.h"
#include "gate/description_section.h"
#include "gate/merge_bar.h"
#include "gate/notes_section.h"
#include "gate/read_section.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_briefing.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "ui/hairline.h"
#include "ui/palette_ground.h"

#include <QDir>
#include <QImage>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Renders the gate's side column as it stands in a few states, in both themes
// and at both ends of the text scale, under screens/gate beside the test
// executable, for a person to look at.
class GateSideScreens : public GateSideTest {
protected:
    GateSideScreens()
    {
        folder = QCoreApplication::applicationDirPath() + u"/screens/gate"_s;
        // Making a folder that is already there also succeeds, so a second run writes over the
        // earlier pictures. The check is not a fatal one because a constructor cannot return early
        // from an assertion.
        EXPECT_TRUE(QDir().mkpath(folder));
        // Times count back from now, so the ages in the pictures read the same on any day.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        inputs.subject.commits = {{u"4f1c2ab9e0d3"_s, u"Keep the session across reloads"_s, now.addSecs(-3 * 3600)},
                                  {u"9e0d34f1c2ab"_s, u"Tidy the login form's error text"_s, now.addDays(-2)}};
        inputs.subject.body = u"Keeps the **session** when the page reloads. See the [issue](https://example.com/i/4) "
                              u"and `login.c`; ~~the old cookie~~ is gone."_s;
        inputs.coolingHours = 72;
        inputs.pipeline =
            CommitPipeline{.checks = QList<CommitPipeline::Check>{{.name = u"build"_s, .state = CIState::passed},
                                                                  {.name = u"lint"_s, .state = CIState::running}},
                           .deployments = QList<CommitPipeline::Deployment>()};
        remote->setReviewChecklist({u"Migrations run twice"_s, u"Flags default off in production"_s});
        // One of the two checks is ticked, so the checklist shows both kinds of row.
        record->setTickedItems({u"Migrations run twice"_s});
        record->setReadFileIDs({inputs.files[0].id});
        // The first file is read now and was read at the older head too, which gives the read
        // section a carry-over to tell of.
        record->setCarriedFromOid(u"1a2b3c4d"_s);
        record->setPriorReadFileIDs(QStringList{inputs.files[0].id});
        (void)record->setNotes({GateNote{.path = u"docs/guide/intro.md"_s, .line = 42, .text = u"Say which version."_s},
                                GateNote{.path = u"src/app/login.c"_s, .text = u"Name the timeout."_s}},
                               now);
    }

    // The side column as the gate screen stacks it, at the side column's width.
    void render(const QString& name)
    {
        // A state the test has already prepared is kept, so its selection, draft or problem gets
        // into the picture. Otherwise one is made from the inputs as they stand at this moment.
        GateViewState& screen = state ? *state : makeState();
        PaletteGround column(&Palette::col);
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // This layout has no parent until it is added to the column's layout below. The sections
        // then become children of the column, which lives on the stack and deletes them when the
        // call returns, while the state lives on in the fixture.
        auto* sections = new QVBoxLayout;
        sections->setContentsMargins(18, 18, 18, 18);
        sections->setSpacing(20);
        sections->addWidget(new ReadSection(screen, *actions));
        sections->addWidget(new NotesSection(screen, *actions));
        sections->addWidget(new ChecklistSection(screen, *actions));
        sections->addWidget(new DependencyBrief(screen, *actions));
        sections->addWidget(new ChecksSection(screen, *actions, AddressOpener()));
        sections->addWidget(new CommitsSection(screen, *actions));
        sections->addWidget(new DescriptionSection(screen, *actions, AddressOpener()));
        sections->addWidget(new CoolingSection(screen, *actions));
        layout->addLayout(sections, 1);
        layout->addWidget(new Hairline(Qt::Horizontal));
        auto* bottom = new QVBoxLayout;
        bottom->setContentsMargins(18, 18, 18, 18);
        bottom->addWidget(new MergeBar(screen, *actions));
        layout->addLayout(bottom);
        for (const auto& [theme, themeName] : {std::pair{Theme::dark, "dark"}, {Theme::light, "light"}}) {
            for (double scale : {1.0, 1.6}) {
                // The look is set before measuring, since the text scale changes how tall the
                // column must be. The width grows with it: 310 at scale 1.0, 496 at 1.6.
                LookScope::set(&column, Look{Palette::of(theme, Tint::tavrin), theme, scale});
                const int width = int(310 * scale);
                column.setFixedWidth(width);
                column.show();
                for (int round = 0; round < 4; ++round)
                    QCoreApplication::processEvents();
                // As tall as the column needs at that width, as in the gate's scroll.
                const int height = column.layout()->totalHeightForWidth(width);
                // A layout whose height does not depend on its width answers -1, and then the size
                // hint gives the height.
                column.resize(width, height > 0 ? height : column.layout()->totalSizeHint().height());
                // The resize sets off another round of layout, which has to be done before the
                // column is grabbed.
                for (int round = 0; round < 4; ++round)
                    QCoreApplication::processEvents();
                // Gives names such as side-reading-dark-1.0.png. Filling all four places in one
                // call keeps a percent sign in the folder's path from being taken for a place of
                // its own.
                const QString file = u"%1/side-%2-%3-%4.png"_s.arg(folder, name, QLatin1StringView(themeName),
                                                                   QString::number(scale, 'f', 1));
                // A failed save ends this call only; the test itself goes on to its next picture.
                ASSERT_TRUE(column.grab().toImage().save(file)) << file.toStdString();
            }
        }
    }

    QString folder;
};

TEST_F(GateSideScreens, RendersTheSideColumnWhileReading)
{
    // Made here so that the selection and the open note below belong to the state the picture is
    // taken from.
    GateViewState& screen = makeState();
    screen.setSelection(1);
    screen.beginNote(17);
    screen.setDraftNote(u"Link the setup page"_s);
    render(u"reading"_s);
}

TEST_F(GateSideScreens, RendersTheSideColumnOpenToMergeWithItsDependencies)
{
    readAll();
    record->setTickedItems(remote->reviewChecklist());
    record->setCarriedFromOid(std::nullopt);
    // The change is two days old, so a 24-hour mark is already past, where the 72 hours set at the
    // start would still hold the merge.
    inputs.coolingHours = 24;
    inputs.files.append(GateFile{
        .id = u"kpkg"_s,
        .path = u"web/package.json"_s,
        .availability = ChangedFile::Patch{u"@@ -3,3 +3,4 @@\n-    \"axios\": \"1.6.0\",\n+    \"axios\": \"1.7.0\",\n"
                                           u"-    \"lodash\": \"^4.17.20\",\n+    \"lodash\": \"^4.17.21\",\n"
                                           u"+    \"zod\": \"3.22.4\",\n"_s}});
    // The package file joined the change after everything was marked read, so its id is added by
    // hand to those already stored.
    record->setReadFileIDs(record->readFileIDs() << u"kpkg"_s);
    context->insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), u"Shop web"_s, remote->key()));
    // The patch's three packages stand differently in the store: axios has an analysis for the
    // very 1.7.0 it moves to, lodash has one for 4.17.20 while the patch moves to 4.17.21, and zod
    // has none.
    for (const auto& [name, target, stateRaw] :
         {std::tuple{u"axios"_s, u"1.7.0"_s, u"clear"_s}, {u"lodash"_s, u"4.17.20"_s, u"blocked_no_path"_s}}) {
        auto* package = context->insert(ModelObject::make<TavrinPackage>(QUuid::createUuid(), name));
        package->setRegistry(u"npm"_s);
        package->setProjects({u"Shop web"_s});
        auto* analysis = context->insert(ModelObject::make<TavrinAnalysis>(QUuid::createUuid(), remote->key(), name));
        analysis->setStateRaw(stateRaw);
        analysis->setTargetVersion(target);
    }
    // Registry, name and version match the axios line the patch adds.
    auto* briefing =
        context->insert(ModelObject::make<TavrinBriefing>(QUuid::createUuid(), u"npm"_s, u"axios"_s, u"1.7.0"_s));
    briefing->setSummary(ReleaseSummaryBody{
        .breaking = QList<BriefingItem>{{.title = u"Requests without a base address now fail instead of guessing "
                                                  u"the page's origin."_s,
                                         .symbols = QStringList{u"axios.create"_s, u"baseURL"_s}}},
        .deprecations = QList<BriefingItem>{{.title = u"The old cancel token gives way to the abort signal."_s}}});
    makeState().setShowCommits(true);
    render(u"open"_s);
}

TEST_F(GateSideScreens, RendersTheBottomBlockForADraftAPushAndAProblem)
{
    inputs.subject.isDraft = true;
    // The action does nothing and never answers; it is there so that the state has one to offer.
    inputs.actions.onMarkReady = [](GateViewState::Done) {};
    render(u"draft"_s);
    inputs.subject.isDraft = false;
    inputs.subject.mergeable = MergeableState::conflicting;
    inputs.unpushed = 2;
    inputs.actions.onPush = [](GateViewState::Done) {};
    // The first picture made the state and later ones reuse it, so changed inputs must be handed
    // over here.
    state->setInputs(inputs);
    render(u"push"_s);
    // Comes on top of the push state, as nothing is reset between the pictures.
    state->setProblem(u"Couldn't push fix-login: the remote refused it. Pull first, then push again."_s);
    render(u"problem"_s);
}

} // namespace
