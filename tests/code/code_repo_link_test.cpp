/*
 * Checks how linked repositories are read from and written to the settings as a JSON list. One
 * test loads a list with broken elements through a whole workspace; the other takes a list through
 * encodeList and decodeList directly.
 */
#include "workspace_fixture.h"

#include "platform/defaults_keys.h"
#include "platform/log_ring.h"

using namespace Qt::StringLiterals;

namespace {

using RepoLinkTest = WorkspaceTest;

TEST_F(RepoLinkTest, AnElementThatCannotBeReadIsLeftOutOnItsOwn)
{
    LogRing::install();
    // The second element fails on its id and the third on its missing bookmark, which makes the
    // two log lines counted below. The last one's bookmark is empty but present, so that element
    // is read.
    const QByteArray stored = R"([
        {"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": "web", "path": "/src/web", "bookmark": "L3NyYy93ZWI="},
        {"id": "not a uuid", "name": "broken", "path": "/src/broken", "bookmark": ""},
        {"id": "0E984725-C51C-4BF4-9960-E1C80E27ABA0", "name": "api", "path": "/src/api"},
        {"id": "1E984725-C51C-4BF4-9960-E1C80E27ABA0", "name": "App", "path": "/src/app", "bookmark": ""}
    ])";
    m_defaults.setData(DefaultsKeys::codeRepos, stored);
    m_defaults.setBool(DefaultsKeys::codeReviewed, true);

    const CodeWorkspace workspace(m_defaults, Drafts(m_drafts.path()));

    QStringList names;
    for (const CodeRepoLink& link : workspace.repoLinks().links())
        names.append(link.name);
    EXPECT_EQ(names, (QStringList{u"App"_s, u"web"_s}));
    EXPECT_EQ(workspace.repoLinks().links().last().bookmark, "/src/web");
    // Loading does not write the list back, so the elements left out are still in the store. The
    // codeReviewed key, in contrast, is removed.
    EXPECT_EQ(m_defaults.dataValue(DefaultsKeys::codeRepos), stored);
    EXPECT_FALSE(m_defaults.contains(DefaultsKeys::codeReviewed));
    int logged = 0;
    for (const LogRing::Line& line : LogRing::lines())
        if (line.category == u"code"_s && line.message.contains(u"cannot be read and is left out"_s))
            ++logged;
    EXPECT_EQ(logged, 2);
}

TEST_F(RepoLinkTest, TheStoredFormReadsBack)
{
    const QList<CodeRepoLink> links{
        {QUuid::fromString(u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s), u"web"_s, u"/src/web"_s, "/src/web"},
        {QUuid::fromString(u"0E984725-C51C-4BF4-9960-E1C80E27ABA0"_s), u"api"_s, u"/src/api"_s, {}},
    };

    const QByteArray stored = CodeRepoLink::encodeList(links);

    EXPECT_TRUE(stored.contains(R"("id":"6F9619FF-8B86-D011-B42D-00C04FC964FF")"));
    EXPECT_TRUE(stored.contains(R"("bookmark":"L3NyYy93ZWI=")"));
    // The list goes in as web, api and comes back as api, web, so a round trip does not keep the
    // order.
    EXPECT_EQ(CodeRepoLink::decodeList(stored), (QList<CodeRepoLink>{links[1], links[0]}));
    EXPECT_TRUE(CodeRepoLink::decodeList("{not json").isEmpty());
}

} // namespace
