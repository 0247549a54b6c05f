// The checkouts offered to the phone come from the Code tab's repositories,
// read afresh: every worktree once, under the first repository reaching it.

#include "code/workspace/code_repo_link.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "relay/offered_checkouts.h"
#include "support/git_fixture.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace MacLink;
using namespace Qt::StringLiterals;

namespace {

CodeRepoLink codeRepoLink(const QString& name, const QString& path)
{
    return {.id = QUuid::createUuid(), .name = name, .path = path, .bookmark = path.toUtf8()};
}

} // namespace

TEST(OfferedCheckouts, EveryWorktreeOnceUnderTheFirstRepositoryThatReachesIt)
{
    GitFixture git;
    git.init(git.path(u"app"_s));
    git.commit(git.path(u"app"_s));
    git.git(git.path(u"app"_s), {u"remote"_s, u"add"_s, u"origin"_s, u"https://github.com/Ann/App.git"_s});
    git.git(git.path(u"app"_s), {u"worktree"_s, u"add"_s, u"-b"_s, u"feature"_s, git.path(u"app-feature"_s)});
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(u"settings.ini"_s));
    EXPECT_TRUE(offeredCheckouts(defaults).isEmpty());

    // The same repository linked twice, once through its linked worktree,
    // and a link to a folder that is gone.
    defaults.setData(DefaultsKeys::codeRepos,
                     CodeRepoLink::encodeList({codeRepoLink(u"app"_s, git.path(u"app"_s)),
                                               codeRepoLink(u"b-again"_s, git.path(u"app-feature"_s)),
                                               codeRepoLink(u"c-gone"_s, git.path(u"gone"_s))}));
    const QList<Checkout> offered = offeredCheckouts(defaults);
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[0], (Checkout{.id = git.path(u"app"_s), .name = u"app"_s, .branch = u"main"_s,
                                    .slug = u"ann/app"_s, .place = git.path(u"app"_s), .isMain = true,
                                    .onDefault = true}));
    EXPECT_EQ(offered[1], (Checkout{.id = git.path(u"app-feature"_s), .name = u"app"_s, .branch = u"feature"_s,
                                    .slug = u"ann/app"_s, .place = git.path(u"app-feature"_s), .isMain = false,
                                    .onDefault = false}));
}
