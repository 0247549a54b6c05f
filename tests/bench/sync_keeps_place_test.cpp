// A sync never moves a window from where its user is: on the board, in the
// code section, or on a project's page, whether the project is this
// computer's own, came with the first sync's merge of another computer's
// bench, or was changed there since. Only a page whose project is gone, as
// the other computer deleted it or the first sync dropped an untouched
// sample project, gives way to the section under it.

#include "cloud/cloud_account.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "bench/bench_windows.h"
#include "bench/root_view.h"
#include "bench/section_area.h"
#include "forge/deploy_watch.h"
#include "forge/forge_services.h"
#include "model/demo_bench.h"
#include "model/id_lookup.h"
#include "model/project_deletion.h"
#include "platform/defaults.h"
#include "project/project_detail_view.h"
#include "time/time_keeper.h"

#include <QTemporaryDir>

#include <string_view>

using namespace Qt::StringLiterals;

namespace {

// A bench window over a computer's bench, as the app shows one.
struct ShownBench {
    explicit ShownBench(ModelContext& bench) : clock(bench, defaults)
    {
        view = std::make_unique<RootView>(*entry->state, bench, clock, windows, services.deploys(), window.id);
        view->resize(1100, 700);
        view->show();
    }

    AppState& state() const { return *entry->state; }
    // The project whose page the window shows; none for any other place.
    std::optional<QUuid> shownPage() const
    {
        const auto* page = qobject_cast<ProjectDetailView*>(view->sectionArea()->content());
        return page ? std::optional(page->projectID()) : std::nullopt;
    }

    QTemporaryDir dir;
    Defaults defaults{dir.filePath(u"settings.ini"_s)};
    AppWide wide{defaults};
    BenchWindows windows{&wide};
    ForgeServices services{defaults, wide.transport()};
    TimeKeeper clock;
    BenchWindow window{.id = QUuid::createUuid(), .seed = std::nullopt};
    std::shared_ptr<BenchWindows::Entry> entry = windows.entryFor(window);
    std::unique_ptr<RootView> view;
};

class SyncKeepsPlace : public CloudAccount {
protected:
    static Project* addProject(Computer& computer, const QString& name)
    {
        return computer.bench->insert(
            ModelObject::make<Project>(name, nullptr, Stage::planning, QString(), at(1), std::nullopt, QString()));
    }

    static Project* project(Computer& computer, const QString& name)
    {
        for (Project* found : computer.bench->fetch<Project>().value_or(QList<Project*>{}))
            if (found->name() == name && !found->isDeleted())
                return found;
        return nullptr;
    }
};

TEST_F(SyncKeepsPlace, ASyncMovesTheWindowOnlyOffAPageWhoseProjectWasDeleted)
{
    enum class Place { board, code, page };
    enum class Remote { none, renamed, deleted };
    const struct {
        const char* name;
        Place place;
        // The page's project; and whether the window is placed before this
        // computer's first sync, or after it, before a later one.
        const char* project;
        bool afterFirstSync;
        Remote remote;
    } cases[] = {
        {"the board, through the first sync", Place::board, "", false, Remote::none},
        {"the code section, through the first sync", Place::code, "", false, Remote::none},
        {"its own project's page, through the first sync", Place::page, "Shed", false, Remote::none},
        {"a merged project's page, untouched elsewhere", Place::page, "Wheel", true, Remote::none},
        {"a project's page it has while another computer renames the project", Place::page, "Kiln", true,
         Remote::renamed},
        {"a project's page while another computer deletes the project", Place::page, "Kiln", true, Remote::deleted},
        // Deleted too: the first sync with an account that holds projects
        // drops the sample projects this computer never made its own.
        {"an untouched sample project's page, through the first sync", Place::page, "sample", false, Remote::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The other computer's bench is in the account before this one signs in.
        for (const char* table : {"tasks", "projects", "tombstones"})
            sql(QByteArray("delete from tavrbench.") + table);
        Computer elsewhere;
        addProject(elsewhere, u"Kiln"_s);
        addProject(elsewhere, u"Wheel"_s);
        ASSERT_TRUE(saveBench(*elsewhere.bench));
        ASSERT_TRUE(round(elsewhere));

        Computer here;
        here.bench = openBenchWithCaches();
        addProject(here, u"Shed"_s);
        const QString sample = SeedData::makeProject(*here.bench, nullptr, at(1), SeedData::projects().first())->name();
        ASSERT_TRUE(saveBench(*here.bench));
        ShownBench window(*here.bench);
        if (c.afterFirstSync) {
            ASSERT_TRUE(round(here));
        }
        AppState& state = window.state();
        std::optional<QUuid> page;
        switch (c.place) {
        case Place::board:
            state.closeProject();
            break;
        case Place::code:
            state.openSection(BenchSection::code);
            break;
        case Place::page: {
            const QString name = c.project == std::string_view("sample") ? sample : QString::fromLatin1(c.project);
            ASSERT_NE(project(here, name), nullptr);
            page = project(here, name)->id();
            // As a card's click opens its page.
            state.place().setOpenProjectID(page);
            break;
        }
        }
        window.view->refresh();
        ASSERT_EQ(window.shownPage(), page);
        const BenchSection section = state.place().benchSection();

        switch (c.remote) {
        case Remote::none:
            break;
        case Remote::renamed:
            ASSERT_TRUE(round(elsewhere));
            project(elsewhere, u"Kiln"_s)->setName(u"Kiln II"_s);
            ASSERT_TRUE(saveBench(*elsewhere.bench));
            ASSERT_TRUE(round(elsewhere));
            break;
        case Remote::deleted:
            ASSERT_TRUE(round(elsewhere));
            ProjectDeletion::remove(*project(elsewhere, u"Kiln"_s), *elsewhere.bench);
            ASSERT_TRUE(round(elsewhere));
            break;
        }
        ASSERT_TRUE(round(here));
        // The sync's changes reach the window on its next redraw.
        ASSERT_TRUE(waitForPostedEvents());
        ASSERT_TRUE(waitForPostedEvents());
        EXPECT_NE(project(here, u"Wheel"_s), nullptr) << "the other computer's bench came in";
        if (c.remote == Remote::renamed) {
            EXPECT_NE(project(here, u"Kiln II"_s), nullptr) << "the rename came in";
        }
        const bool gone = page && !fetchWithId<Project>(*page, *here.bench);
        EXPECT_EQ(gone, c.remote == Remote::deleted || c.project == std::string_view("sample"));
        if (gone) {
            EXPECT_EQ(window.shownPage(), std::nullopt) << "a deleted project's page gives way";
            EXPECT_EQ(state.place().openProjectID(), std::nullopt);
        } else {
            EXPECT_EQ(window.shownPage(), page);
            EXPECT_EQ(state.place().openProjectID(), page);
        }
        EXPECT_EQ(state.place().benchSection(), section);
    }
}

} // namespace
