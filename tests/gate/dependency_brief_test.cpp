/*
 * Checks which dependency bumps the gate's brief reads from a package.json diff, and which
 * verdicts and release notes it shows for them. Tests fill the store with scanned projects,
 * packages, analyses and briefings, build the brief over the gate's state, then compare its facts
 * or the texts of its visible widgets. The shared patch yields three rows in its own order:
 * lodash, axios, react. Its vue line is unchanged context and yields none. Verdicts need a scanned
 * repository, while notes come from briefings that belong to a release and appear without one.
 */
#include "gate_side_fixture.h"

#include "gate/dependency_brief.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_briefing.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "screenkit/eligibility_pill.h"
#include "ui/styled_label.h"

using namespace Qt::StringLiterals;

namespace {

// A package.json diff that moves lodash and axios and adds react.
const QString manifestPatch = u"@@ -3,4 +3,5 @@\n   \"dependencies\": {\n"
                              u"-    \"lodash\": \"^4.17.20\",\n+    \"lodash\": \"^4.17.21\",\n"
                              u"-    \"axios\": \"1.6.0\",\n+    \"axios\": \"1.7.0\",\n"
                              u"+    \"react\": \"18.2.0\",\n"
                              u"     \"vue\": \"3.0.0\""_s;

using Note = DependencyBriefFacts::Note;

// Leaving the symbols out and passing an empty list give two different values, and the tests use
// both.
BriefingItem item(const QString& title, std::optional<QStringList> symbols = std::nullopt)
{
    return BriefingItem{.title = title, .symbols = std::move(symbols)};
}

// Every text the block shows, in order.
QStringList shownTexts(const QWidget& block)
{
    QStringList texts;
    // Walks the tree of child widgets, so the texts come in the order the widgets were added and
    // not by their place on screen. Labels and pills count; other widgets are passed over.
    for (const QWidget* child : block.findChildren<QWidget*>()) {
        // Asks about visibility relative to the block, so a widget hidden inside it is left out
        // whatever the state of the windows around it.
        if (!child->isVisibleTo(&block))
            continue;
        if (const auto* label = qobject_cast<const StyledLabel*>(child))
            texts.append(label->text());
        else if (const auto* pill = qobject_cast<const EligibilityPill*>(child))
            texts.append(u"pill: "_s + pill->content().label);
    }
    return texts;
}

class DependencyBriefTest : public GateSideTest {
protected:
    DependencyBriefTest()
    {
        // The default input for all tests here; one that needs another diff must replace it before
        // it calls makeState().
        inputs.files = {GateFile{
            .id = u"k1package.json"_s, .path = u"package.json"_s, .availability = ChangedFile::Patch{manifestPatch}}};
        inputs.subject.title = u"Bump the web's packages"_s;
    }

    // Adds a package row as a scan would leave it. `projects` holds project names, so it has to
    // contain the name that scan() uses for the package to count as tracked here.
    TavrinPackage* package(const QString& name, const QStringList& projects, std::optional<QString> latest)
    {
        auto* row = context->insert(ModelObject::make<TavrinPackage>(QUuid::createUuid(), name));
        row->setRegistry(u"npm"_s);
        row->setProjects(projects);
        row->setLatestVersion(std::move(latest));
        return row;
    }

    // Ties the verdict to this repository through the remote's key, unlike a package row, which
    // goes by project name.
    void analysis(const QString& name, const QString& state, const QString& target)
    {
        auto* row = context->insert(ModelObject::make<TavrinAnalysis>(QUuid::createUuid(), remote->key(), name));
        row->setRegistry(u"npm"_s);
        row->setStateRaw(state);
        row->setTargetVersion(target);
    }

    // Holds no repository, just registry, package and version. An empty summary stands for a
    // release whose briefing has nothing to read yet.
    void briefing(const QString& name, const QString& version, std::optional<ReleaseSummaryBody> summary)
    {
        auto* row = context->insert(ModelObject::make<TavrinBriefing>(QUuid::createUuid(), u"npm"_s, name, version));
        row->setSummary(std::move(summary));
    }

    // Links a project name to this remote's key, which is what makes the repository count as
    // scanned.
    void scan()
    {
        context->insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), u"Shop web"_s, remote->key()));
    }
};

TEST_F(DependencyBriefTest, AChangeThatMovesNoDependencyTakesNoRoom)
{
    inputs.files = {GateFile{.id = u"k"_s, .path = u"src/a.c"_s, .availability = ChangedFile::Patch{u"+x"_s}}};
    // Scanned on purpose: the brief must stay hidden because there is no bump, not because the
    // repository is unknown.
    scan();
    DependencyBrief brief(makeState(), *actions, &host);
    host.show();
    EXPECT_TRUE(brief.facts().rows.isEmpty());
    EXPECT_FALSE(brief.isVisibleTo(&host));
}

TEST_F(DependencyBriefTest, AnUnscannedRepositoryShowsEveryBumpWithItsNotesAndOneNotice)
{
    briefing(u"axios"_s, u"1.7.0"_s, ReleaseSummaryBody{.breaking = QList{item(u"Drops Node 14"_s)}});
    DependencyBrief brief(makeState(), *actions, &host);
    host.show();
    ASSERT_EQ(brief.facts().rows.size(), 3);
    EXPECT_EQ(brief.facts().scannedProject, std::nullopt);
    for (const DependencyBriefFacts::Row& row : brief.facts().rows)
        EXPECT_EQ(row.card, std::nullopt) << row.bump.name.toStdString();
    // The caret of a range is dropped, so ^4.17.20 reads 4.17.20, and react has no version before
    // the arrow because it is new. The notice comes once at the end, not under each row.
    EXPECT_EQ(
        shownTexts(brief),
        (QStringList{u"DEPENDENCIES"_s, u"lodash"_s, u"4.17.20 \u2192 4.17.21"_s, u"axios"_s, u"1.6.0 \u2192 1.7.0"_s,
                     u"BREAKING"_s, u"1.7.0"_s, u"Drops Node 14"_s, u"react"_s, u"\u2192 18.2.0"_s,
                     u"Tavrin is not scanning this repository, so there is no verdict to show. Connect it "
                     u"from Stack's scan."_s}));
}

TEST_F(DependencyBriefTest, AScannedRepositoryShowsEachPackagesVerdictOrWhyThereIsNone)
{
    scan();
    package(u"lodash"_s, {u"Shop web"_s}, u"4.17.21"_s);
    // The state "clear" is what turns into the pill "ready" below.
    analysis(u"lodash"_s, u"clear"_s, u"4.17.21"_s);
    // Judged by no analysis of this repository; the latest version is known.
    package(u"axios"_s, {u"Shop web"_s}, u"1.8.0"_s);
    // Tracked for another project only.
    package(u"react"_s, {u"Admin"_s}, u"18.2.0"_s);
    // The list of breaking items is there but empty, which earns the line saying that nothing
    // breaks; axios and react have no briefing and get no such line.
    briefing(u"lodash"_s, u"4.17.21"_s, ReleaseSummaryBody{.breaking = QList<BriefingItem>()});
    DependencyBrief brief(makeState(), *actions, &host);
    host.show();
    EXPECT_EQ(brief.facts().scannedProject, u"Shop web"_s);
    // axios is bumped to 1.7.0, yet its line names 1.8.0: a judgement aims at the package's latest
    // version, not at the one in the diff.
    EXPECT_EQ(shownTexts(brief),
              (QStringList{u"DEPENDENCIES"_s, u"lodash"_s, u"4.17.20 \u2192 4.17.21"_s, u"pill: ready"_s,
                           u"Nothing breaking in the release Tavrin read."_s, u"axios"_s, u"1.6.0 \u2192 1.7.0"_s,
                           u"pill: Not judged yet"_s, u"judged toward 1.8.0"_s, u"react"_s, u"\u2192 18.2.0"_s,
                           u"Not tracked in Tavrin"_s}));
}

// The brief follows the caches as the scans fill them, while the screen's
// other state leaves it alone.
TEST_F(DependencyBriefTest, ARepositoryScannedWhileTheGateIsOpenGetsItsVerdicts)
{
    GateViewState& screen = makeState();
    // Built while the store holds no scan, so whatever it shows later has to come from following
    // the store.
    DependencyBrief brief(screen, *actions, &host);
    ASSERT_EQ(brief.facts().scannedProject, std::nullopt);
    scan();
    package(u"lodash"_s, {u"Shop web"_s}, u"4.17.21"_s);
    // The change reaches the brief after the inserts and not during them, so the facts are read
    // once things have settled.
    settle();
    EXPECT_EQ(brief.facts().scannedProject, u"Shop web"_s);
    ASSERT_TRUE(brief.facts().rows[0].card);
    EXPECT_EQ(brief.facts().rows[0].card->to, u"4.17.21"_s);
}

// The notes of the releases a bump jumps over: breaking ones in release order,
// then deprecations; a new dependency counts every release up to its version.
TEST_F(DependencyBriefTest, NotesComeFromTheReleasesTheBumpJumpsOver)
{
    // Added out of order so that the sorting is tested. The bump from 1.6.0 to 1.7.0 leaves out
    // its start and includes its end: 1.6.1 and 1.7.0 count, 1.5.0 and 1.8.0 do not, and "next"
    // cannot be placed as a version.
    briefing(u"axios"_s, u"1.7.0"_s, ReleaseSummaryBody{.breaking = QList{item(u"B"_s)}});
    briefing(u"axios"_s, u"1.5.0"_s, ReleaseSummaryBody{.breaking = QList{item(u"too old"_s)}});
    briefing(u"axios"_s, u"1.6.1"_s,
             ReleaseSummaryBody{.breaking = QList{item(u"A"_s, QStringList{u"get"_s, u"post"_s})},
                                .deprecations = QList{item(u"D"_s, QStringList())}});
    briefing(u"axios"_s, u"1.8.0"_s, ReleaseSummaryBody{.breaking = QList{item(u"too new"_s)}});
    briefing(u"axios"_s, u"next"_s, ReleaseSummaryBody{.breaking = QList{item(u"no version"_s)}});
    briefing(u"axios"_s, u"1.6.0"_s, std::nullopt);
    // react has no earlier version, so 17.0.0 and 18.2.0 both count and 18.3.0 lies beyond the
    // bump. The summaries are empty but still count as read.
    for (const QString& version : {u"17.0.0"_s, u"18.2.0"_s, u"18.3.0"_s})
        briefing(u"react"_s, version, ReleaseSummaryBody{});
    DependencyBrief brief(makeState(), *actions, &host);
    host.show();
    ASSERT_EQ(brief.facts().rows.size(), 3);
    const DependencyBriefFacts::Row& axios = brief.facts().rows[1];
    EXPECT_EQ(axios.jumpBriefings, 2);
    // Kind comes before version: the deprecation of 1.6.1 stands after the breaking note of 1.7.0.
    EXPECT_EQ(axios.notes,
              (QList<Note>{{Note::Kind::breaking, u"1.6.1"_s, item(u"A"_s, QStringList{u"get"_s, u"post"_s})},
                           {Note::Kind::breaking, u"1.7.0"_s, item(u"B"_s)},
                           {Note::Kind::deprecated, u"1.6.1"_s, item(u"D"_s, QStringList())}}));
    EXPECT_EQ(brief.facts().rows[2].jumpBriefings, 2);
    const QStringList texts = shownTexts(brief);
    EXPECT_TRUE(texts.contains(u"get \u00b7 post"_s));
    EXPECT_TRUE(texts.contains(u"DEPRECATED"_s));
    // This line is react's, whose two releases were read and list nothing breaking.
    EXPECT_TRUE(texts.contains(u"Nothing breaking in 2 releases Tavrin read."_s));
    EXPECT_EQ(texts.count(u"D"_s), 1) << "an empty symbols list makes no line";
}

} // namespace
