/*
 * Builds real repositories in several layouts and checks where a file's path is placed: in which
 * checkout, in which repository and at which path there, or nowhere at all. A linked worktree
 * counts as a checkout of its own that shares the main checkout's repository. Submodules, bare
 * repositories and checkouts with a separate git folder give no request.
 */
#include "code/workspace/file_request.h"
#include "support/git_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Where a file lands, as plain paths: its checkout, its repository and its
// path there; "none" without a request.
std::string landing(const std::optional<FileRequest>& request)
{
    if (!request)
        return "none";
    return (request->checkout.toLocalFile() + u" | "_s + request->repository.toLocalFile() + u" | "_s +
            request->path + u" | "_s + request->file.toLocalFile())
        .toStdString();
}

TEST(FileRequestForFile, PlacesAFileByTheCheckoutAndRepositoryThatHoldIt)
{
    GitFixture git;
    git.init(u"app"_s);
    git.write(u"app/src/main.c"_s, "int x;\n");
    git.commit(u"app"_s);
    // Comes after the commit, which the new branch starts from. The branch is new because git
    // won't check out one branch in two worktrees by default.
    git.git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"side"_s, git.path(u"side"_s)});
    git.init(u"lib"_s);
    git.write(u"lib/lib.c"_s, "int y;\n");
    git.commit(u"lib"_s);
    // Git by default refuses to clone a submodule from a local path, so the setting allows it for
    // this one command.
    git.git(u"app"_s, {u"-c"_s, u"protocol.file.allow=always"_s, u"submodule"_s, u"add"_s, u"-q"_s,
                       git.path(u"lib"_s), u"vendor/lib"_s});
    // Leaves a .git file in "apart" that points to "store", where an ordinary checkout has a .git
    // folder.
    git.git(git.root(), {u"init"_s, u"-q"_s, u"--separate-git-dir"_s, git.path(u"store"_s), git.path(u"apart"_s)});
    git.write(u"apart/a.c"_s, "int z;\n");
    git.git(git.root(), {u"init"_s, u"-q"_s, u"--bare"_s, git.path(u"plain/bare.git"_s)});
    git.write(u"plain/bare.git/notes.txt"_s, "n\n");
    git.write(u"plain/notes.txt"_s, "n\n");
    ASSERT_TRUE(QFile::link(git.path(u"app/src"_s), git.path(u"plain/shortcut"_s)));

    // The expected paths start from the root with its links resolved, while the inputs use the
    // fixture's own paths, which may pass through a link to the temporary folder.
    const QString root = QFileInfo(git.root()).canonicalFilePath();
    const QString app = root + u"/app"_s;
    const QString side = root + u"/side"_s;
    // Builds the same four-part text as landing(). For the worktree, the checkout and the file lie
    // under side while the repository is app.
    const auto in = [](const QString& checkout, const QString& repository, const QString& path) {
        return (checkout + u" | "_s + repository + u" | "_s + path + u" | "_s + checkout + u'/' + path).toStdString();
    };
    struct Case {
        const char* name;
        QString file;
        std::string landing;
    };
    // The file itself need not exist: new.c and README are never written and are still placed.
    const QList<Case> cases{
        {"a file of the main checkout", git.path(u"app/src/main.c"_s), in(app, app, u"src/main.c"_s)},
        {"a file not there yet", git.path(u"app/src/new.c"_s), in(app, app, u"src/new.c"_s)},
        {"a file of a linked worktree", git.path(u"side/src/main.c"_s), in(side, app, u"src/main.c"_s)},
        {"a file through a link into a checkout", git.path(u"plain/shortcut/main.c"_s),
         in(app, app, u"src/main.c"_s)},
        {"a path with .. in it", git.path(u"app/src/../README"_s), in(app, app, u"README"_s)},
        {"git's own file", git.path(u"app/.git/config"_s), "none"},
        {"a worktree's git file", git.path(u"side/.git"_s), "none"},
        {"a file of a submodule", git.path(u"app/vendor/lib/lib.c"_s), "none"},
        {"a checkout whose git folder is kept apart", git.path(u"apart/a.c"_s), "none"},
        {"a file in a bare repository", git.path(u"plain/bare.git/notes.txt"_s), "none"},
        {"a file in no repository", git.path(u"plain/notes.txt"_s), "none"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(landing(FileRequest::forFile(each.file)), each.landing);
    }
}

TEST(FileRequestForFile, EveryRequestIsNew)
{
    GitFixture git;
    git.init(u"app"_s);
    const std::optional<FileRequest> first = FileRequest::forFile(git.path(u"app/a.txt"_s));
    const std::optional<FileRequest> second = FileRequest::forFile(git.path(u"app/a.txt"_s));
    // Both must hold a value before they are dereferenced below. A repository without commits is
    // enough for that.
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->id, second->id);
    EXPECT_EQ(first->file, second->file);
}

} // namespace
