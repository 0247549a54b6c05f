/*
 * Fills the package, analysis and briefing caches by hand and checks what the upgrades route makes
 * of them. The fixture links a local project to an account project through their common
 * repository, and its helpers insert the cached objects without saving. The tests then read the
 * reply: how packages are grouped and counted, which of them get a command, and which release
 * notes go with each jump. Some tests ask both before and after a save, as unsaved objects must
 * count like saved ones.
 */
#include "api_fixture.h"

#include "model/remote_source.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_briefing.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/uuid_text.h"

using namespace Qt::StringLiterals;

namespace {

// GET projects/{id}/upgrades through the real router, over the stack caches
// beside the bench: the account project "Web" on the repository acme/web.
class UpgradesRouteTest : public ApiFixture {
protected:
    // This key ties everything together: it has to match the provider, owner and name of the
    // project's remote, and the reference and the analyses carry it too. If one of them differed,
    // the route would not connect them.
    static inline const QString webKey = u"github:acme/web"_s;

    // The local project is called "Web shop" and the account's "Web", so a route that looked
    // packages up by the local name would find none of them.
    UpgradesRouteTest()
    {
        web = addProject(u"Web shop"_s);
        web->setRemote(
            context->insert(ModelObject::make<RemoteSource>(u"acme"_s, u"web"_s, QString(), Provider::github)));
        context->insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), u"Web"_s, webKey));
    }

    // What an analysis says about one package. A test sets just the fields it needs; the rest mean
    // a package that may go in the batch, with no blockers and no plan.
    struct Verdict {
        QString state;
        bool batchSafe = true;
        QString target;
        QList<UpgradeBlocker> blockers;
        QList<UpgradeStep> plan;
    };

    // Adds a package that the account project "Web" uses. Without a verdict no analysis is
    // inserted at all, which is a different case from an analysis whose state is "unknown". The
    // objects stay unsaved until a test saves the context.
    TavrinPackage* package(const QString& name, const std::optional<QString>& from, const QString& latest,
                           const QString& registry = u"npm"_s, const std::optional<Verdict>& verdict = std::nullopt)
    {
        auto made = ModelObject::make<TavrinPackage>(QUuid::createUuid(), name);
        made->setRegistry(registry);
        made->setInstalledVersion(from);
        made->setLatestVersion(latest);
        made->setProjects({u"Web"_s});
        if (verdict) {
            // The analysis is made with the repository key and the package name, not with the id
            // of the package, so the name must be the same on both.
            auto analysis = ModelObject::make<TavrinAnalysis>(QUuid::createUuid(), webKey, name);
            analysis->setStateRaw(verdict->state);
            analysis->setBatchSafe(verdict->batchSafe);
            analysis->setTargetVersion(verdict->target);
            analysis->setBlockers(verdict->blockers);
            analysis->setUpgradePlan(verdict->plan);
            context->insert(analysis);
        }
        return context->insert(made);
    }

    // Adds the notes of one npm release. Without a summary the briefing has at most a source
    // address to offer.
    TavrinBriefing* briefing(const QString& name, const QString& version, std::optional<ReleaseSummaryBody> summary,
                             std::optional<QString> source = std::nullopt)
    {
        auto made = ModelObject::make<TavrinBriefing>(QUuid::createUuid(), u"npm"_s, name, version);
        made->setSummary(std::move(summary));
        made->setSourceURL(std::move(source));
        return context->insert(made);
    }

    HTTPResponse upgrades(const Project& project)
    {
        return send(u"GET"_s, u"/v1/projects/"_s + uuidText(project.id()) + u"/upgrades"_s);
    }
    // The status is not checked here; an error reply shows up as missing keys in the tests that
    // use this.
    QJsonObject reply() { return json(upgrades(*web)).toObject(); }

    // Collects one key from each entry, in order. A key that is absent becomes "-", which keeps it
    // apart from an empty string. The tests use this to show that a package has no command at all.
    static QStringList field(const QJsonArray& entries, const QString& key)
    {
        QStringList values;
        for (const QJsonValue& entry : entries)
            values.append(entry[key].isUndefined() ? u"-"_s : entry[key].toString());
        return values;
    }

    Project* web = nullptr;
};

TEST_F(UpgradesRouteTest, ReplyBytesOfOneReadyPackage)
{
    web->setId(QUuid(u"{6f9619ff-8b86-d011-b42d-00c04fc964ff}"_s));
    package(u"left-pad"_s, u"1.0.0"_s, u"1.3.0"_s, u"npm"_s,
            Verdict{.state = u"clear"_s, .plan = {UpgradeStep{u"left-pad"_s, std::nullopt, u"1.3.0"_s, std::nullopt}}});
    briefing(u"left-pad"_s, u"1.3.0"_s, std::nullopt, u"https://example.org/notes"_s);
    // Bytes are compared to pin the order of the keys, the escaped slashes and the empty lists
    // that are sent rather than left out. The plan step has no starting version and so shows "?".
    // The arrow stands in an ordinary literal because a raw string would not translate its escape.
    EXPECT_EQ(upgrades(*web).body,
              QByteArray(R"({"batch":[{"blockers":[],"briefing":{"breaking":[],"deprecations":[],"migrationUrls":[],)"
                         R"("notable":[],"sources":["https:\/\/example.org\/notes"]},"bump":"minor",)"
                         R"("command":"npm install left-pad@1.3.0","from":"1.0.0","name":"left-pad",)"
                         R"("plan":["left-pad ? )"
                         "\u2192"
                         R"( 1.3.0"],"registry":"npm","to":"1.3.0"}],)"
                         R"("batchCommand":"npm install left-pad@1.3.0",)"
                         R"("behind":1,"blocked":0,"blockedPackages":[],"note":"Verdicts are Tavrin's, from its last )"
                         R"(scan of the lockfile. Run the command in the working copy, then let a scan confirm.",)"
                         R"("project":"Web shop","ready":1,"repo":"github:acme\/web","separately":[],)"
                         R"("tavrinProject":"Web","unjudged":0,"unjudgedPackages":[]})"));
}

// Django, react, axios and next are ready, vite is blocked, and zod, lodash and serde have no
// usable verdict: 4 + 1 + 3 = 8 behind. The up-to-date package and the one from the "runtime"
// registry are left out, though the latter is behind and has a clear verdict.
TEST_F(UpgradesRouteTest, PackagesAreGroupedCountedAndOnlyTheReadyOnesGetCommands)
{
    // The project declares node 16 or later while the package needs 18.17 or later. The reply
    // turns these two ranges into one sentence.
    const UpgradeBlocker engine{u"node"_s, u">=16"_s, u">=18.17"_s, u"engine"_s, std::nullopt};
    package(u"react"_s, u"17.0.2"_s, u"18.3.1"_s, u"npm"_s, Verdict{.state = u"clear"_s});
    package(u"axios"_s, u"1.6.0"_s, u"1.7.2"_s, u"npm"_s, Verdict{.state = u"clear"_s});
    package(u"django"_s, u"4.2.0"_s, u"5.0.1"_s, u"pypi"_s, Verdict{.state = u"clear"_s});
    package(u"next"_s, u"13.5.0"_s, u"14.2.0"_s, u"npm"_s, Verdict{.state = u"clear"_s, .batchSafe = false});
    package(u"vite"_s, u"4.0.0"_s, u"5.2.0"_s, u"npm"_s, Verdict{.state = u"blocked_no_path"_s, .blockers = {engine}});
    package(u"lodash"_s, u"4.17.0"_s, u"4.17.21"_s, u"npm"_s);   // expected an analysis: needs a look
    package(u"serde"_s, u"1.0.100"_s, u"1.0.200"_s, u"cargo"_s); // no analysis: merely behind
    package(u"zod"_s, u"3.0.0"_s, u"3.1.0"_s, u"npm"_s, Verdict{.state = u"unknown"_s});
    package(u"current"_s, u"2.0.0"_s, u"2.0.0"_s); // nothing to take
    package(u"node"_s, u"18.0.0"_s, u"22.0.0"_s, u"runtime"_s, Verdict{.state = u"clear"_s});
    context->insert(ModelObject::make<TavrinPackage>(QUuid::createUuid(), u"elsewhere"_s))->setProjects({u"Other"_s});
    // Both project names contain "Web" and neither is equal to it, so a search for part of a name
    // would wrongly pick this package up. The second is the name of the local project.
    context->insert(ModelObject::make<TavrinPackage>(QUuid::createUuid(), u"lookalike"_s))
        ->setProjects({u"Web\"x"_s, u"Web shop"_s});

    // The caches as the account's read leaves them (saved), and with edits
    // not saved yet, answer alike.
    const QJsonObject got = reply();
    ASSERT_TRUE(context->save().has_value());
    // The reply from before the save is compared with the one after it, so the checks below hold
    // for both.
    EXPECT_EQ(reply(), got);
    EXPECT_EQ(got[u"behind"_s].toInt(), 8);
    EXPECT_EQ(got[u"ready"_s].toInt(), 4);
    EXPECT_EQ(got[u"blocked"_s].toInt(), 1);
    EXPECT_EQ(got[u"unjudged"_s].toInt(), 3);
    // The common line covers only the npm packages of the batch. Django is in the batch too but
    // belongs to another registry, and next may not be upgraded together with others.
    EXPECT_EQ(got[u"batchCommand"_s].toString(), u"npm install react@18.3.1 axios@1.7.2"_s);
    const QJsonArray batch = got[u"batch"_s].toArray();
    // The major jumps of django and react come before the minor one of axios, which is neither the
    // order of insertion nor that of the names.
    EXPECT_EQ(field(batch, u"name"_s), (QStringList{u"django"_s, u"react"_s, u"axios"_s}));
    EXPECT_EQ(field(batch, u"command"_s), (QStringList{u"pip install django==5.0.1"_s, u"npm install react@18.3.1"_s,
                                                       u"npm install axios@1.7.2"_s}));
    EXPECT_EQ(field(got[u"separately"_s].toArray(), u"command"_s), QStringList{u"npm install next@14.2.0"_s});
    const QJsonArray blocked = got[u"blockedPackages"_s].toArray();
    // A blocked package has no command key, so nobody is handed a line that would run into the
    // blocker.
    EXPECT_EQ(field(blocked, u"command"_s), QStringList{u"-"_s});
    EXPECT_EQ(blocked[0][u"blockers"_s].toArray(), (QJsonArray{u"Needs node >=18.17; this project declares >=16."_s}));
    // Those needing a look come before those merely behind; neither gets a command.
    const QJsonArray unjudged = got[u"unjudgedPackages"_s].toArray();
    // Zod has an analysis without an answer, and lodash is an npm package that lacks one; both
    // come before serde.
    EXPECT_EQ(field(unjudged, u"name"_s), (QStringList{u"zod"_s, u"lodash"_s, u"serde"_s}));
    EXPECT_EQ(field(unjudged, u"command"_s), (QStringList{u"-"_s, u"-"_s, u"-"_s}));
    // The size of the jump comes from the two versions alone, so it is given even where there is
    // no verdict: 4.17.0 to 4.17.21 is a patch.
    EXPECT_EQ(field(unjudged, u"bump"_s), (QStringList{u"minor"_s, u"patch"_s, u"patch"_s}));
}

// Names and versions come from the account: a command line is made only by
// the upgrade command rules, and a word they refuse never reaches one.
TEST_F(UpgradesRouteTest, ANameTheCommandRulesRefuseGetsNoCommandAndSpoilsNoBatchLine)
{
    package(u"--registry=http://evil.example"_s, u"1.0.0"_s, u"2.0.0"_s, u"npm"_s, Verdict{.state = u"clear"_s});
    package(u"rake"_s, u"13.0.0"_s, u"13.1.0"_s, u"rubygems"_s, Verdict{.state = u"clear"_s});
    package(u"-rf"_s, u"1.0.0"_s, u"1.1.0"_s, u"pypi"_s, Verdict{.state = u"clear"_s, .batchSafe = false});

    // Both refused names begin with a dash, which a package manager would read as an option and
    // not as a package.
    const QJsonObject got = reply();
    // The only npm package of the batch is refused, which leaves nothing to join. The key is then
    // absent, not an empty or half-made line.
    EXPECT_FALSE(got.contains(u"batchCommand"_s));
    const QJsonArray batch = got[u"batch"_s].toArray();
    // A refused name costs a package its command but not its place: it is still listed as ready.
    // Rake gets its own line, which for this registry carries no version.
    EXPECT_EQ(field(batch, u"name"_s), (QStringList{u"--registry=http://evil.example"_s, u"rake"_s}));
    EXPECT_EQ(field(batch, u"command"_s), (QStringList{u"-"_s, u"bundle update rake"_s}));
    // The same rule holds for packages that are upgraded on their own.
    EXPECT_EQ(field(got[u"separately"_s].toArray(), u"command"_s), QStringList{u"-"_s});
}

TEST_F(UpgradesRouteTest, EachPackageTakesTheReleaseNotesOfItsOwnJump)
{
    // Makes a summary with one breaking item and a list of notable items that is present but
    // empty. The deprecations are not set at all, so both kinds of "nothing" go through the route.
    const auto notes = [](const QString& title, std::optional<QString> migration) {
        ReleaseSummaryBody body;
        body.breaking = QList<BriefingItem>{{title, u"Why"_s, QStringList{u"render"_s}}};
        body.notable = QList<BriefingItem>{};
        body.migrationUrl = std::move(migration);
        return body;
    };
    package(u"react"_s, u"17.0.2"_s, u"18.3.1"_s, u"npm"_s, Verdict{.state = u"clear"_s});
    // The installed version itself is outside the jump, as its changes have already been taken.
    briefing(u"react"_s, u"17.0.2"_s, notes(u"Too early"_s, std::nullopt));
    // The target version is inside the jump. It is inserted before 18.0.0, so the order of the
    // reply cannot come from the order of insertion.
    briefing(u"react"_s, u"18.3.1"_s, notes(u"Roots"_s, u"https://react.dev/upgrade"_s));
    briefing(u"react"_s, u"18.0.0"_s, notes(u"Batching"_s, u"https://react.dev/upgrade"_s));
    // Newer than the target, so its notes do not concern this upgrade.
    briefing(u"react"_s, u"19.0.0"_s, notes(u"Too late"_s, std::nullopt));
    // A version that cannot be read has no place in the jump and is left out without failing the
    // reply.
    briefing(u"react"_s, u"not-a-version"_s, notes(u"Unreadable"_s, std::nullopt));
    briefing(u"react"_s, u"18.1.0"_s, std::nullopt, u"https://example.org/react-18.1"_s);
    ASSERT_TRUE(context->save().has_value());
    // Added after the save, so the first round of the loop has to combine saved briefings with an
    // unsaved one. The second round repeats the checks with everything saved.
    briefing(u"react"_s, u"18.2.0"_s, notes(u"Not saved yet"_s, std::nullopt));

    for (const bool saved : {false, true}) {
        if (saved) {
            ASSERT_TRUE(context->save().has_value());
        }
        const QJsonArray batch = reply()[u"batch"_s].toArray();
        ASSERT_EQ(field(batch, u"name"_s), QStringList{u"react"_s});
        const QJsonObject react = batch[0][u"briefing"_s].toObject();
        // The notes run from the oldest release to the newest, here 18.0.0, 18.2.0 and 18.3.1.
        EXPECT_EQ(field(react[u"breaking"_s].toArray(), u"title"_s),
                  (QStringList{u"Batching"_s, u"Not saved yet"_s, u"Roots"_s}));
        EXPECT_EQ(field(react[u"breaking"_s].toArray(), u"version"_s),
                  (QStringList{u"18.0.0"_s, u"18.2.0"_s, u"18.3.1"_s}));
        EXPECT_EQ(react[u"breaking"_s][0][u"symbols"_s].toArray(), QJsonArray{u"render"_s});
        // The address appears twice because two releases name it; repeats are kept.
        EXPECT_EQ(react[u"migrationUrls"_s].toArray(),
                  (QJsonArray{u"https://react.dev/upgrade"_s, u"https://react.dev/upgrade"_s}));
        EXPECT_EQ(react[u"notable"_s].toArray(), QJsonArray());
        // A briefing without a summary still names where its notes are.
        EXPECT_EQ(react[u"sources"_s].toArray(), QJsonArray{u"https://example.org/react-18.1"_s});
    }
}

TEST_F(UpgradesRouteTest, WhatTheStackDoesNotTrackIsSaidAsSuch)
{
    Project* bare = addProject(u"Notes"_s);
    Project* untracked = addProject(u"Tools"_s);
    untracked->setRemote(
        context->insert(ModelObject::make<RemoteSource>(u"acme"_s, u"tools"_s, QString(), Provider::github)));
    // This project points at the same repository as the tracked one. It would be answered like
    // "Web shop" if its remote were not removed below.
    Project* dropped = addProject(u"Old site"_s);
    dropped->setRemote(
        context->insert(ModelObject::make<RemoteSource>(u"acme"_s, u"web"_s, QString(), Provider::github)));
    package(u"react"_s, u"17.0.2"_s, u"18.3.1"_s);
    ASSERT_TRUE(context->save().has_value());
    // Deleted but not yet saved: as good as gone.
    context->remove(dropped->remote());

    // An id that cannot be read gets the same answer as one that belongs to no project. The other
    // sentences name the project or the repository, so a reader can tell what is missing.
    const struct {
        QString path;
        int status;
        QString error;
    } cases[] = {
        {u"/v1/projects/"_s + uuidText(QUuid::createUuid()) + u"/upgrades"_s, 404, u"No project with that id."_s},
        {u"/v1/projects/not-an-id/upgrades"_s, 404, u"No project with that id."_s},
        {u"/v1/projects/"_s + uuidText(bare->id()) + u"/upgrades"_s, 404,
         u"Notes has no repository, so Tavrin has nothing on it."_s},
        {u"/v1/projects/"_s + uuidText(dropped->id()) + u"/upgrades"_s, 404,
         u"Old site has no repository, so Tavrin has nothing on it."_s},
        {u"/v1/projects/"_s + uuidText(untracked->id()) + u"/upgrades"_s, 404,
         u"Tavrin is not tracking anything for acme/tools. Scan it from Stack first."_s},
    };
    // The path is printed with a failure because the rows share one loop.
    for (const auto& row : cases) {
        const HTTPResponse got = send(u"GET"_s, row.path);
        EXPECT_EQ(got.status, row.status) << row.path.toStdString();
        EXPECT_EQ(error(got), row.error) << row.path.toStdString();
    }

    // A reference with no package of its own is as untracked as none.
    context->insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), u"Tools"_s, u"github:acme/tools"_s));
    // The repository now has a reference, but no package names "Tools" among its projects, so the
    // answer stays 404 and not a reply full of zeros.
    EXPECT_EQ(send(u"GET"_s, u"/v1/projects/"_s + uuidText(untracked->id()) + u"/upgrades"_s).status, 404);
}

TEST_F(UpgradesRouteTest, ATrackedRepositoryWithNothingToTakeAnswersWithZeros)
{
    package(u"current"_s, u"2.0.0"_s, u"2.0.0"_s);
    package(u"skipped"_s, u"1.0.0"_s, u"2.0.0"_s)->setSkippedVersion(u"2.0.0"_s);
    // Nothing is left to take: one package is at its latest version, and the other's latest,
    // 2.0.0, is the version that was skipped. The repository still counts as tracked because
    // packages name "Web".
    const QJsonObject got = reply();
    // The fallback of -1 makes a missing count fail, so each zero has to be in the reply.
    for (const char* count : {"behind", "ready", "blocked", "unjudged"})
        EXPECT_EQ(got[QLatin1String(count)].toInt(-1), 0) << count;
    for (const char* list : {"batch", "separately", "blockedPackages", "unjudgedPackages"})
        EXPECT_EQ(got[QLatin1String(list)].toArray(), QJsonArray()) << list;
    EXPECT_FALSE(got.contains(u"batchCommand"_s));
}

} // namespace
