/*
 * Checks which folder, relative path, name and trust key LooseLanguageRoot::forFile gives a single
 * file. Each test builds real folders through GitFixture and compares the answers with canonical
 * paths. One covers a file outside any checkout; the other covers a main checkout, a worktree
 * linked to it and a file inside .git.
 */
#include "code/workspace/language_trust_key.h"
#include "loose/loose_language_root.h"
#include "support/git_fixture.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(LooseLanguageRootTest, AFileInNoCheckoutStandsInItsOwnFolder)
{
    GitFixture fixture;
    fixture.write(u"loose/notes/a.ts"_s, "let a = 1;\n");
    fixture.write(u"loose/notes/b.ts"_s, "let b = 2;\n");
    // Resolved because forFile answers with canonical paths; a symbolic link on the way to the
    // fixture would make the strings differ.
    const QString folder = QFileInfo(fixture.path(u"loose/notes"_s)).canonicalFilePath();
    const LooseLanguageRoot a = LooseLanguageRoot::forFile(fixture.path(u"loose/notes/a.ts"_s));
    // Without a repository, the folder's own path also serves as the key.
    EXPECT_EQ(a, (LooseLanguageRoot{folder, folder, u"a.ts"_s, u"notes"_s}));
    // Two files of one folder share one answer.
    EXPECT_EQ(LooseLanguageRoot::forFile(fixture.path(u"loose/notes/b.ts"_s)).repository, a.repository);
}

TEST(LooseLanguageRootTest, AFileInALinkedWorktreeRunsThereUnderItsRepositorysAnswer)
{
    GitFixture fixture;
    fixture.init(u"app"_s);
    fixture.write(u"app/src/main.ts"_s, "export {};\n");
    // The worktree is checked out from this commit; without it side/src/main.ts would not exist.
    fixture.commit(u"app"_s);
    fixture.git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"side"_s, fixture.path(u"side"_s)});

    const QString main = QFileInfo(fixture.path(u"app"_s)).canonicalFilePath();
    const QString side = QFileInfo(fixture.path(u"side"_s)).canonicalFilePath();
    const LooseLanguageRoot inMain = LooseLanguageRoot::forFile(fixture.path(u"app/src/main.ts"_s));
    const LooseLanguageRoot inSide = LooseLanguageRoot::forFile(fixture.path(u"side/src/main.ts"_s));
    EXPECT_EQ(inMain.folder, main);
    EXPECT_EQ(inSide.folder, side);
    EXPECT_EQ(inSide.path, u"src/main.ts"_s);
    // Named after the main checkout, not after the worktree's folder, side.
    EXPECT_EQ(inSide.name, u"app"_s);
    // The key the code section keeps its answer under, so one answer serves
    // both.
    EXPECT_EQ(inSide.repository, LanguageTrustKey::forRepository(main));
    EXPECT_EQ(inMain.repository, inSide.repository);
    // Git's own files are in no checkout.
    const QString config = QFileInfo(fixture.path(u"app/.git/config"_s)).canonicalFilePath();
    // The answer falls back to app/.git, the file's own folder, not to app.
    EXPECT_EQ(LooseLanguageRoot::forFile(config).folder, QFileInfo(config).path());
}

} // namespace
