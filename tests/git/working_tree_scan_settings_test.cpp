#include "working_tree_scan_fixture.h"

#include "git/working_tree_scanner.h"

#include "raw_name_file.h"
#include "support/git_fixture.h"
#include "support/scoped_home.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace {

// A working tree arranged under one of the settings that change what git
// looks at, with the changes git then lists.
struct SettingsRow {
    const char* name;
    std::function<void(GitFixture&, const ScopedHome&)> arrange;
    const char* gitRows;
};

// A time long past, so the index cannot hold the file's new stat data and
// git (and the scan) must look at its content.
void touch(const GitFixture& fixture, const QString& file)
{
    setModified(fixture.path(file), QDateTime::fromSecsSinceEpoch(1'700'000'000));
}

// Commits `file` alone: committing everything would store the other files
// again under the rules it brings.
void commitAlone(const GitFixture& fixture, const QString& file)
{
    fixture.git(fixture.root(), {"add", "--", file});
    fixture.git(fixture.root(), {"commit", "-q", "-m", file});
}

// Two files under an upper-casing clean filter that `attributes` give, one
// touched and one edited since they were committed.
void upperCaseFiltered(const GitFixture& fixture, const QByteArray& attributes)
{
    fixture.git(fixture.root(), {"config", "filter.upper.clean", "tr a-z A-Z"});
    fixture.write(".gitattributes", attributes);
    for (const char* file : {"touched.up", "edited.up"})
        fixture.write(file, "lower case\n");
    fixture.commit(fixture.root(), "base");
    touch(fixture, "touched.up");
    fixture.write("edited.up", "other case\n");
}

// A sparse checkout of two of four folders (with `options` for git's
// sparse-checkout command), a left-out file back and edited, and an edit.
void checkOutSparsely(const GitFixture& fixture, const QStringList& options)
{
    for (const char* file : {"lib/a.txt", "src/b.txt", "docs/c.txt", "tools/deep/d.txt", "top.txt"})
        fixture.write(file, QByteArray(file) + '\n');
    fixture.commit(fixture.root(), "base");
    fixture.git(fixture.root(), QStringList{"sparse-checkout", "set"} + options + QStringList{"lib", "src"});
    // A sparse index keeps each left-out folder as one entry.
    EXPECT_EQ(fileBytes(fixture.path(".git/index")).contains("sdir"), options.contains("--sparse-index"));
    // A left-out file that is back is looked at again.
    fixture.write("docs/c.txt", "back and edited\n");
    fixture.write("lib/a.txt", "edited\n");
}

// Edits one file and deletes another after marking both with `mark`, an
// option of "git update-index" that tells git not to look at them, and edits
// one file left unmarked.
void changeMarkedFiles(const GitFixture& fixture, const QString& mark)
{
    for (const char* file : {"edited.txt", "gone.txt", "plain.txt"})
        fixture.write(file, QByteArray(file) + '\n');
    fixture.commit(fixture.root(), "base");
    fixture.git(fixture.root(), {"update-index", mark, "edited.txt", "gone.txt"});
    fixture.write("edited.txt", "edited, and longer\n");
    QFile::remove(fixture.path("gone.txt"));
    fixture.write("plain.txt", "edited, and longer\n");
}

// Commits three files, turns line-end conversion on with `turnOn` and checks
// them out again with CR LF line ends: two touched, one edited.
void checkOutAgainWithCRLF(const GitFixture& fixture, const std::function<void()>& turnOn)
{
    for (const char* file : {"a.txt", "b.txt", "edit.txt"})
        fixture.write(file, QByteArray(file) + "\nsecond line\n");
    fixture.commit(fixture.root(), "base");
    turnOn();
    for (const char* file : {"a.txt", "b.txt", "edit.txt"})
        QFile::remove(fixture.path(file));
    fixture.git(fixture.root(), {"checkout", "--", "."});
    ASSERT_EQ(fileBytes(fixture.path("a.txt")), "a.txt\r\nsecond line\r\n");
    touch(fixture, "a.txt");
    touch(fixture, "b.txt");
    fixture.write("edit.txt", "edited\r\nsecond line\r\n");
}

// Where the submodules' changes are made: on HEAD, or on a branch made from
// it, so that main's commit is the branch point.
enum class SubmoduleBase { head, branchPoint };

// A repository with five submodules of one origin: one left as it is, one
// with a tracked file edited, one with an untracked file, one at a newer
// commit and one at a newer commit that is staged; with `branchPoint`, the
// last two are committed on a branch, and one more submodule is added there.
void addSubmodules(const GitFixture& fixture, const ScopedHome& home, SubmoduleBase base)
{
    const QString origin = home.path("origin");
    fixture.init(origin);
    fixture.write(origin + "/s.txt", "s\n");
    fixture.commit(origin, "first");
    fixture.write(fixture.root() + "/top.txt", "top\n");
    for (const char* name : {"same", "dirty", "untracked content", "moved", "staged"})
        fixture.git(fixture.root(), {"-c", "protocol.file.allow=always", "submodule", "add", "--quiet", origin, name});
    fixture.commit(fixture.root(), "submodules");
    if (base == SubmoduleBase::branchPoint)
        fixture.git(fixture.root(), {"checkout", "--quiet", "-b", "feature"});
    fixture.write("dirty/s.txt", "edited\n");
    // git's status lists a submodule holding untracked files as changed;
    // its diff against a commit does not.
    if (base == SubmoduleBase::head)
        fixture.write("untracked content/new.txt", "new\n");
    for (const char* name : {"moved", "staged"}) {
        fixture.write(QStringLiteral("%1/next.txt").arg(name), "next\n");
        fixture.commit(fixture.path(name), "next");
    }
    fixture.git(fixture.root(), {"add", "staged"});
    if (base == SubmoduleBase::branchPoint) {
        fixture.git(fixture.root(), {"add", "moved"});
        fixture.git(fixture.root(), {"-c", "protocol.file.allow=always", "submodule", "add", "--quiet", origin, "new"});
        fixture.git(fixture.root(), {"commit", "--quiet", "-m", "moved"});
    }
}

const SettingsRow settingsRows[] = {
    {"SparseCheckout",
     [](const GitFixture& fixture, const ScopedHome&) { checkOutSparsely(fixture, {}); },
     "modified docs/c.txt,modified lib/a.txt"},
    {"SparseCheckoutWithSparseIndex",
     [](const GitFixture& fixture, const ScopedHome&) { checkOutSparsely(fixture, {"--sparse-index"}); },
     "modified docs/c.txt,modified lib/a.txt"},
    {"SkipWorktree",
     [](const GitFixture& fixture, const ScopedHome&) { changeMarkedFiles(fixture, "--skip-worktree"); },
     "modified plain.txt"},
    {"AssumeUnchanged",
     [](const GitFixture& fixture, const ScopedHome&) { changeMarkedFiles(fixture, "--assume-unchanged"); },
     "modified plain.txt"},
    {"AutoCRLFTrue",
     [](const GitFixture& fixture, const ScopedHome&) {
         checkOutAgainWithCRLF(fixture, [&] { fixture.git(fixture.root(), {"config", "core.autocrlf", "true"}); });
     },
     "modified edit.txt"},
    {"AutoCRLFFromAnIncludedFile",
     [](const GitFixture& fixture, const ScopedHome&) {
         checkOutAgainWithCRLF(fixture, [&] {
             fixture.write(".git/line ends.inc", "[core]\n\tautocrlf = true\n");
             fixture.git(fixture.root(), {"config", "include.path", "line ends.inc"});
         });
     },
     "modified edit.txt"},
    {"ExcludesFileFromAConditionalIncludeOfTheUser",
     [](GitFixture& fixture, const ScopedHome& home) {
         fixture.readUserConfig(home.root(), home.path("config"));
         fixture.commit(fixture.root(), "base");
         fixture.write(home.path(".gitconfig"),
                       "[includeIf \"gitdir:" + fixture.root().toUtf8() + "/\"]\n\tpath = work.inc\n");
         fixture.write(home.path("work.inc"), "[core]\n\texcludesFile = ~/work excludes\n");
         fixture.write(home.path("work excludes"), "*.custom\n");
         for (const char* file : {"a.custom", "a.txt"})
             fixture.write(file, "new\n");
     },
     "added a.txt"},
    {"AutoCRLFFromAConditionOnTheRemoteURL",
     [](GitFixture& fixture, const ScopedHome& home) {
         fixture.readUserConfig(home.root(), home.path("config"));
         checkOutAgainWithCRLF(fixture, [&] {
             fixture.write(home.path(".gitconfig"),
                           "[includeIf \"hasconfig:remote.*.url:git@example.com:work/**\"]\n\tpath = work.inc\n");
             fixture.write(home.path("work.inc"), "[core]\n\tautocrlf = true\n");
             fixture.git(fixture.root(), {"remote", "add", "origin", "git@example.com:work/project.git"});
         });
     },
     "modified edit.txt"},
    {"ForceAddedIgnoredFiles",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write(".gitignore", "*.log\nbuild/\n");
         fixture.commit(fixture.root(), "base");
         for (const char* file : {"new.log", "other.log", "build/out.txt", "build/deep/kept.txt", "build/other.txt"})
             fixture.write(file, "new\n");
         fixture.git(fixture.root(), {"add", "--force", "new.log", "build/out.txt", "build/deep/kept.txt"});
     },
     "added build/deep/kept.txt,added build/out.txt,added new.log"},
    {"OrphanBranch",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write(".gitignore", "*.log\ncache/\n");
         for (const char* file : {"a.txt", "kept.log", "cache/data.bin"})
             fixture.write(file, "kept\n");
         fixture.git(fixture.root(), {"add", "--force", "kept.log", "cache/data.bin"});
         fixture.commit(fixture.root(), "base");
         fixture.git(fixture.root(), {"checkout", "--quiet", "--orphan", "fresh"});
     },
     "added .gitignore,added a.txt,added cache/data.bin,added kept.log"},
    {"StagedFileMarkedSkipWorktreeAndRemoved",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("a.txt", "a\n");
         fixture.commit(fixture.root(), "base");
         fixture.write("new.txt", "new\n");
         fixture.git(fixture.root(), {"add", "new.txt"});
         fixture.git(fixture.root(), {"update-index", "--skip-worktree", "new.txt"});
         QFile::remove(fixture.path("new.txt"));
     },
     "added new.txt"},
    {"ModifyDeleteConflictHoldingHeadsVersion",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("a.txt", "a\n");
         fixture.write("b.txt", "b\n");
         fixture.commit(fixture.root(), "base");
         fixture.git(fixture.root(), {"checkout", "--quiet", "-b", "other"});
         QFile::remove(fixture.path("a.txt"));
         fixture.commit(fixture.root(), "delete");
         fixture.git(fixture.root(), {"checkout", "--quiet", "main"});
         fixture.write("a.txt", "changed\n");
         fixture.commit(fixture.root(), "change");
         EXPECT_NE(fixture.run(fixture.root(), {"merge", "other"}).status, 0);
         ASSERT_EQ(fileBytes(fixture.path("a.txt")), "changed\n");
     },
     "modified a.txt"},
    {"FileReplacedByAPipe",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("a.txt", "a\n");
         fixture.write("b.txt", "b\n");
         fixture.commit(fixture.root(), "base");
         QFile::remove(fixture.path("a.txt"));
         for (const char* pipe : {"a.txt", "untracked pipe"})
             ASSERT_EQ(::mkfifo(QFile::encodeName(fixture.path(pipe)).constData(), 0644), 0);
     },
     "modified a.txt"},
    {"Submodules",
     [](const GitFixture& fixture, const ScopedHome& home) { addSubmodules(fixture, home, SubmoduleBase::head); },
     "modified dirty,modified moved,modified staged,modified untracked content"},
    // git leaves out what each submodule's "ignore" names.
    {"SubmodulesIgnoringChanges",
     [](const GitFixture& fixture, const ScopedHome& home) {
         addSubmodules(fixture, home, SubmoduleBase::head);
         for (const auto& [name, ignore] : {std::pair{"same", "all"}, std::pair{"dirty", "dirty"},
                                            std::pair{"untracked content", "untracked"}, std::pair{"staged", "all"}})
             fixture.git(fixture.root(), {"config", "--file", ".gitmodules",
                                          QStringLiteral("submodule.%1.ignore").arg(name), ignore});
         // The repository's own setting wins.
         fixture.git(fixture.root(), {"config", "submodule.moved.ignore", "all"});
     },
     "modified .gitmodules,modified staged"},
    // A submodule whose folder is gone, with no ".gitmodules" to name it.
    {"SubmoduleWithoutFolder",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("a.txt", "a\n");
         fixture.git(fixture.root(), {"add", "a.txt"});
         fixture.git(fixture.root(), {"update-index", "--add", "--cacheinfo",
                                      "160000,1111111111111111111111111111111111111111,sub"});
         fixture.git(fixture.root(), {"commit", "--quiet", "-m", "base"});
     },
     "deleted sub"},
    {"AutoCRLFInput",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("stored with cr.txt", "kept\r\nas it is\r\n");
         fixture.write("edit.txt", "edit\n");
         fixture.commit(fixture.root(), "before the setting");
         fixture.git(fixture.root(), {"config", "core.autocrlf", "input"});
         // Stored with LF, kept with CR LF in the working tree.
         fixture.write("stored with lf.txt", "converted\r\nwhen staged\r\n");
         fixture.commit(fixture.root(), "after the setting");
         touch(fixture, "stored with cr.txt");
         touch(fixture, "stored with lf.txt");
         fixture.write("edit.txt", "edited\r\n");
     },
     "modified edit.txt"},
    {"UserAttributesFile",
     [](const GitFixture& fixture, const ScopedHome& home) {
         fixture.write("a.txt", "a.txt\nsecond line\n");
         fixture.write("edit.txt", "edit\n");
         fixture.commit(fixture.root(), "base");
         fixture.write(home.path("my attributes"), "*.txt text\n");
         fixture.git(fixture.root(), {"config", "core.attributesFile", home.path("my attributes")});
         // Staged again with CR LF, which the attributes turn into the same
         // blob, so the index records the file's new size.
         fixture.write("a.txt", "a.txt\r\nsecond line\r\n");
         fixture.git(fixture.root(), {"add", "a.txt"});
         touch(fixture, "a.txt");
         fixture.write("edit.txt", "edited\n");
     },
     "modified edit.txt"},
    // Files git stores through a conversion of its own or of the user's,
    // their stat data changed since: the touched ones hold what is
    // committed, the edited ones do not.
    {"CleanFilter", [](const GitFixture& fixture, const ScopedHome&) { upperCaseFiltered(fixture, "*.up filter=upper\n"); },
     "modified edited.up"},
    {"Ident",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write(".gitattributes", "*.id ident\n");
         for (const char* file : {"touched.id", "edited.id"})
             fixture.write(file, QByteArray("$Id$ of ") + file + '\n');
         fixture.commit(fixture.root(), "base");
         // Checked out again, the files hold the expanded "$Id: <blob> $".
         for (const char* file : {"touched.id", "edited.id"})
             QFile::remove(fixture.path(file));
         fixture.git(fixture.root(), {"checkout", "--", "."});
         ASSERT_TRUE(fileBytes(fixture.path("touched.id")).startsWith("$Id: "));
         touch(fixture, "touched.id");
         fixture.write("edited.id", "$Id$ edited\n");
     },
     "modified edited.id"},
    // Staged with its CRs before line ends were converted: git's status
    // keeps them, which "git hash-object" alone would not.
    {"IdentUnderAutoCRLFOverStagedCRs",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("y.id", "mixed\r\nends\n");
         fixture.commit(fixture.root(), "base");
         fixture.write(".git/info/attributes", "* ident\n");
         fixture.git(fixture.root(), {"config", "core.autocrlf", "input"});
         touch(fixture, "y.id");
     },
     ""},
    // Attributes given through macros, which only the files of the whole
    // tree define.
    {"FilterThroughAMacro",
     [](const GitFixture& fixture, const ScopedHome&) {
         upperCaseFiltered(fixture, "[attr]upp filter=upper\n*.up upp\n");
     },
     "modified edited.up"},
    {"IdentThroughANestedMacro",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write(".gitattributes", "[attr]inner ident\n[attr]outer inner\n*.id outer\n");
         fixture.write("touched.id", "$Id$ of touched\n");
         fixture.commit(fixture.root(), "base");
         QFile::remove(fixture.path("touched.id"));
         fixture.git(fixture.root(), {"checkout", "--", "."});
         ASSERT_TRUE(fileBytes(fixture.path("touched.id")).startsWith("$Id: "));
         touch(fixture, "touched.id");
     },
     ""},
    // A file committed with CR LF before a macro made it text.
    {"TextThroughAMacro",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("raw.txt", "raw\r\n");
         fixture.write("other.txt", "other\r\n");
         fixture.commit(fixture.root(), "base");
         fixture.write(".gitattributes", "[attr]t text\n*.txt t\n[attr]bin -text\nother.txt -bin\n");
         commitAlone(fixture, ".gitattributes");
         touch(fixture, "raw.txt");
         touch(fixture, "other.txt");
         fixture.write("other.txt", "other\r\n");
     },
     "modified other.txt,modified raw.txt"},
    {"TextThroughAMacroOfInfoAttributesOverTheTree",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("raw.txt", "raw\r\n");
         fixture.write(".gitattributes", "[attr]t -text\n*.txt t\n");
         fixture.commit(fixture.root(), "base");
         fixture.write(".git/info/attributes", "[attr]t text\n");
         touch(fixture, "raw.txt");
     },
     "modified raw.txt"},
    {"MacroOfAFolderIsNotDefined",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("sub/raw.txt", "raw\r\n");
         fixture.commit(fixture.root(), "base");
         fixture.write("sub/.gitattributes", "[attr]t text\n*.txt t\n");
         commitAlone(fixture, "sub/.gitattributes");
         touch(fixture, "sub/raw.txt");
     },
     ""},
    {"WorkingTreeEncoding",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write(".gitattributes", "*.u16 working-tree-encoding=UTF-16LE\n");
         for (const char* file : {"touched.u16", "edited.u16"})
             fixture.write(file, QByteArray("t\0e\0x\0t\0\n\0", 10));
         fixture.commit(fixture.root(), "base");
         touch(fixture, "touched.u16");
         fixture.write("edited.u16", QByteArray("e\0d\0i\0t\0\n\0", 10));
     },
     "modified edited.u16"},
    {"IgnoredFolderHoldingTrackedFiles",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("build/tracked.txt", "tracked\n");
         fixture.commit(fixture.root(), "base");
         // A folder's rule ignores everything in it: a file in it cannot be
         // taken back.
         fixture.write(".gitignore", "build/\n!build/keep.txt\n");
         fixture.commit(fixture.root(), "ignore rules");
         for (const char* file : {"build/untracked.txt", "build/keep.txt", "build/sub/deep.txt", "other.txt"})
             fixture.write(file, "new\n");
     },
     "added other.txt"},
    {"ExcludesFileSetInsteadOfTheXDGOne",
     [](const GitFixture& fixture, const ScopedHome& home) {
         fixture.commit(fixture.root(), "base");
         fixture.write(home.path("config/git/ignore"), "*.xdg\n");
         fixture.write(home.path("my excludes"), "*.custom\n");
         fixture.git(fixture.root(), {"config", "core.excludesFile", home.path("my excludes")});
         for (const char* file : {"a.xdg", "a.custom", "a.txt"})
             fixture.write(file, "new\n");
     },
     "added a.txt,added a.xdg"},
    // Latin-1 bytes in the rules files: comments, and a pattern that names
    // a file by such a byte. The attributes make a file staged with CR LF
    // the same blob.
    {"BytesThatAreNotUtf8InIgnoreAndAttributesFiles",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write(".gitignore", "# Ren\xe9's build products\n*.log\n");
         fixture.write(".gitattributes", "# donn\xe9" "es\n*.txt text\n");
         fixture.write("a.txt", "a\nsecond line\n");
         fixture.commit(fixture.root(), "base");
         fixture.write(".git/info/exclude", "# \xe9t\xe9\n*.exc\ncaf\xe9.tmp\n");
         fixture.write("a.txt", "a\r\nsecond line\r\n");
         fixture.git(fixture.root(), {"add", "a.txt"});
         touch(fixture, "a.txt");
         for (const char* file : {"build.log", "x.exc", "new.txt"})
             fixture.write(file, "new\n");
         writeRawName(fixture.root(), "caf\xe9.tmp", "new\n");
     },
     "added new.txt"},
    // A Latin-1 name in the user's file, and a Latin-1 comment and path in
    // the file it includes.
    {"BytesThatAreNotUtf8InUserAndIncludedConfig",
     [](GitFixture& fixture, const ScopedHome& home) {
         fixture.readUserConfig(home.root(), home.path("config"));
         checkOutAgainWithCRLF(fixture, [&] {
             fixture.write(home.path(".gitconfig"), "[user]\n\tname = Ren\xe9\n[include]\n\tpath = more.inc\n");
             fixture.write(home.path("more.inc"),
                           "# \xe9\n[core]\n\tautocrlf = true\n\texcludesFile = ~/caf\xe9 excludes\n");
             writeRawName(home.root(), "caf\xe9 excludes", "*.custom\n");
         });
         fixture.write("a.custom", "new\n");
     },
     "modified edit.txt"},
    // Links checked out as plain files holding their targets: one touched,
    // one given another target.
    {"SymlinksOff",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("a.txt", "a\n");
         for (const char* name : {"link", "retargeted"})
             ASSERT_TRUE(QFile::link("a.txt", fixture.path(name)));
         fixture.commit(fixture.root(), "base");
         fixture.git(fixture.root(), {"config", "core.symlinks", "false"});
         for (const char* name : {"link", "retargeted"})
             QFile::remove(fixture.path(name));
         fixture.git(fixture.root(), {"checkout", "--", "."});
         ASSERT_EQ(fileBytes(fixture.path("link")), "a.txt");
         touch(fixture, "link");
         fixture.write("retargeted", "b.txt");
     },
     "modified retargeted"},
    {"UntrackedFilesHidden",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("kept/a.txt", "a\n");
         fixture.commit(fixture.root(), "base");
         fixture.git(fixture.root(), {"config", "status.showUntrackedFiles", "no"});
         for (const char* file : {"new.txt", "kept/new.txt", "fresh/new.txt", ".env"})
             fixture.write(file, "new\n");
         fixture.write("kept/a.txt", "edited\n");
         fixture.write("staged.txt", "staged\n");
         fixture.git(fixture.root(), {"add", "staged.txt"});
     },
     "added staged.txt,modified kept/a.txt"},
    // HEAD's commit replaced by its parent: the base is the parent's tree.
    {"ReplacedHeadCommit",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("a.txt", "first\n");
         fixture.commit(fixture.root(), "first");
         fixture.write("a.txt", "second\n");
         fixture.write("b.txt", "b\n");
         fixture.commit(fixture.root(), "second");
         fixture.git(fixture.root(), {"replace", "HEAD", "HEAD~1"});
     },
     "added b.txt,modified a.txt"},
    // A ".git" that is no repository leaves its folder an ordinary one; a
    // nested repository and a ".git" file naming one are not walked.
    {"FoldersHoldingAGitEntryThatIsNoRepository",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("a.txt", "a\n");
         fixture.commit(fixture.root(), "base");
         ASSERT_TRUE(QDir().mkpath(fixture.path("empty/.git")));
         fixture.write("empty/x.txt", "x\n");
         fixture.write("file/.git", "not a link to a repository\n");
         fixture.write("file/y.txt", "y\n");
         fixture.init(fixture.path("nested"));
         fixture.write("nested/z.txt", "z\n");
         fixture.write("linked/.git", "gitdir: " + QFile::encodeName(fixture.path("nested/.git")) + '\n');
         fixture.write("linked/w.txt", "w\n");
     },
     "added empty/x.txt,added file/y.txt"},
    // Rules files of the tree that are links are not read (git refuses them
    // since 2.32): the ignored-looking files are listed, and a file staged
    // with CR LF is not taken as text.
    {"RulesFilesOfTheTreeThatAreLinks",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("rules", "*.log\n");
         fixture.write("attributes", "*.txt text\n");
         fixture.write("windows.txt", "a\r\nb\r\n");
         ASSERT_TRUE(QFile::link("rules", fixture.path(".gitignore")));
         ASSERT_TRUE(QFile::link("attributes", fixture.path(".gitattributes")));
         ASSERT_TRUE(QDir().mkpath(fixture.path("sub")));
         ASSERT_TRUE(QFile::link("../rules", fixture.path("sub/.gitignore")));
         fixture.commit(fixture.root(), "base");
         touch(fixture, "windows.txt");
         for (const char* file : {"x.log", "sub/y.log"})
             fixture.write(file, "new\n");
     },
     "added sub/y.log,added x.log"},
    // Kept by repositories copied from systems whose file names ignore
    // letter case: the rules then ignore it too.
    {"IgnoreCase",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write(".gitignore", "*.LOG\nBUILD-OUT/\nsrc/[A-C]*.TMP\n");
         fixture.commit(fixture.root(), "base");
         fixture.git(fixture.root(), {"config", "core.ignoreCase", "true"});
         fixture.write(".git/info/exclude", "Notes.TXT\n");
         for (const char* file : {"x.log", "build-out/a.txt", "notes.txt", "src/b.tmp", "src/d.tmp", "keep.txt"})
             fixture.write(file, "new\n");
     },
     "added keep.txt,added src/d.tmp"},
    // On a disk that tells letter case apart, an untracked file whose path
    // differs from a tracked one's only in case is that file to git: left
    // out, beside the tracked file or in place of one that is gone.
    {"IgnoreCaseUntrackedFilesNamedLikeTrackedOnes",
     [](const GitFixture& fixture, const ScopedHome&) {
         for (const char* file : {"README.md", "Notes.md", "Docs/A.txt"})
             fixture.write(file, QByteArray(file) + '\n');
         fixture.commit(fixture.root(), "base");
         fixture.git(fixture.root(), {"config", "core.ignoreCase", "true"});
         QFile::remove(fixture.path("Notes.md"));
         for (const char* file : {"readme.md", "notes.md", "docs/a.txt", "Docs/a.TXT", "docs/new.txt"})
             fixture.write(file, "new\n");
     },
     "added docs/new.txt,deleted Notes.md"},
    // The checkout's objects are the origin's, as "git clone --shared" leaves
    // them; its own commit is loose in its own folder, and a staged file has
    // the base's folders read from their trees.
    {"CloneShared",
     [](const GitFixture& fixture, const ScopedHome& home) {
         const QString origin = home.path("origin");
         fixture.init(origin);
         for (const char* file : {"a.txt", "docs/b.txt", "docs/gone.txt"})
             fixture.write(origin + u'/' + file, QByteArray(file) + '\n');
         fixture.commit(origin, "base");
         ASSERT_TRUE(QDir(fixture.path(".git")).removeRecursively());
         fixture.git(fixture.root(), {"clone", "--quiet", "--shared", origin, "."});
         fixture.write("c.txt", "c\n");
         fixture.commit(fixture.root(), "own");
         fixture.write("docs/b.txt", "edited\n");
         QFile::remove(fixture.path("docs/gone.txt"));
         fixture.write("new.txt", "new\n");
         fixture.git(fixture.root(), {"add", "new.txt"});
     },
     "added new.txt,deleted docs/gone.txt,modified docs/b.txt"},
};

class SettingsScanTest : public WorkingTreeScanTest, public testing::WithParamInterface<SettingsRow> {};

TEST_P(SettingsScanTest, StatusesAgreeWithGit)
{
    fixture.init(fixture.root());
    GetParam().arrange(fixture, home);
    // Scanned first: git's status may write what it found into the index.
    const QStringList ours = scannerChanges(scan());
    const GitChanges git = gitChanges(fixture);
    EXPECT_EQ(withoutIds(git.lines).join(u','), GetParam().gitRows);
    EXPECT_EQ(withoutIds(ours).join(u'\n').toStdString(), withoutIds(git.lines).join(u'\n').toStdString());
    for (const QString& line : git.lines) {
        if (line.contains(QStringLiteral(" work ")) || line.contains(QStringLiteral(" base "))) {
            EXPECT_TRUE(ours.contains(line)) << line.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsScanTest, testing::ValuesIn(settingsRows),
                         [](const testing::TestParamInfo<SettingsRow>& info) { return info.param.name; });

// Files on main, a branch made from it with changes of every kind in and out
// of the folder a sparse checkout (with `options` for git's sparse-checkout
// command) then keeps, and changes in that folder.
void branchOffAndCheckOutSparsely(const GitFixture& fixture, const QStringList& options)
{
    for (const char* file : {"lib/a.txt", "docs/c.txt", "docs/old.txt", "tools/deep/t.txt", "top.txt"})
        fixture.write(file, QByteArray(file) + '\n');
    fixture.commit(fixture.root(), "base");
    fixture.git(fixture.root(), {"checkout", "--quiet", "-b", "feature"});
    for (const char* file : {"docs/new.txt", "lib/new.txt", "tools/deep/new.txt", "tools/more/m.txt"})
        fixture.write(file, QByteArray(file) + '\n');
    fixture.write("docs/c.txt", "changed\n");
    QFile::remove(fixture.path("docs/old.txt"));
    fixture.commit(fixture.root(), "feature");
    fixture.git(fixture.root(), QStringList{"sparse-checkout", "set"} + options + QStringList{"lib"});
    EXPECT_FALSE(QFile::exists(fixture.path("docs/c.txt")));
    fixture.write("lib/a.txt", "edited\n");
    fixture.write("lib/untracked.txt", "untracked\n");
}

const SettingsRow branchPointRows[] = {
    {"SparseCheckout",
     [](const GitFixture& fixture, const ScopedHome&) { branchOffAndCheckOutSparsely(fixture, {}); },
     "added docs/new.txt,added lib/new.txt,added lib/untracked.txt,added tools/deep/new.txt,added tools/more/m.txt,"
     "deleted docs/old.txt,modified docs/c.txt,modified lib/a.txt"},
    {"SparseCheckoutWithSparseIndex",
     [](const GitFixture& fixture, const ScopedHome&) { branchOffAndCheckOutSparsely(fixture, {"--sparse-index"}); },
     "added docs/new.txt,added lib/new.txt,added lib/untracked.txt,added tools/deep/new.txt,added tools/more/m.txt,"
     "deleted docs/old.txt,modified docs/c.txt,modified lib/a.txt"},
    {"Submodules",
     [](const GitFixture& fixture, const ScopedHome& home) {
         addSubmodules(fixture, home, SubmoduleBase::branchPoint);
     },
     "added new,modified .gitmodules,modified dirty,modified moved,modified staged"},
    // Committed on the branch, then not checked out: the staged commits
    // stand for them.
    {"SubmodulesNotCheckedOut",
     [](const GitFixture& fixture, const ScopedHome& home) {
         const QString origin = home.path("origin");
         fixture.init(origin);
         fixture.write(origin + "/s.txt", "s\n");
         fixture.commit(origin, "first");
         const QStringList add{"-c", "protocol.file.allow=always", "submodule", "add", "--quiet", origin};
         fixture.git(fixture.root(), add + QStringList{"bumped"});
         fixture.commit(fixture.root(), "submodule");
         fixture.git(fixture.root(), {"checkout", "--quiet", "-b", "feature"});
         fixture.write("bumped/next.txt", "next\n");
         fixture.commit(fixture.path("bumped"), "next");
         fixture.git(fixture.root(), {"add", "bumped"});
         fixture.git(fixture.root(), add + QStringList{"added"});
         fixture.git(fixture.root(), {"commit", "--quiet", "-m", "bumped"});
         fixture.git(fixture.root(), {"submodule", "deinit", "--quiet", "--force", "--all"});
         EXPECT_FALSE(QFile::exists(fixture.path("bumped/.git")));
     },
     "added added,modified .gitmodules,modified bumped"},
};

class BranchPointScanTest : public WorkingTreeScanTest, public testing::WithParamInterface<SettingsRow> {};

TEST_P(BranchPointScanTest, StatusesAgreeWithGitsDiff)
{
    fixture.init(fixture.root());
    GetParam().arrange(fixture, home);
    const QString base = fixture.git(fixture.root(), {"merge-base", "HEAD", "main"});
    const auto scanned = scanner.scan(CodeBase::branchPoint());
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->baseCommit, ObjectID::fromHex(base));
    const QStringList git = gitChangesSince(fixture, base);
    EXPECT_EQ(git.join(u',').toStdString(), GetParam().gitRows);
    EXPECT_EQ(withoutIds(scannerChanges(*scanned)).join(u'\n').toStdString(), git.join(u'\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Rows, BranchPointScanTest, testing::ValuesIn(branchPointRows),
                         [](const testing::TestParamInfo<SettingsRow>& info) { return info.param.name; });

} // namespace
