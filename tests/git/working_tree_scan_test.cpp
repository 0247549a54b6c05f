#include "working_tree_scan_fixture.h"

#include "git/working_tree_scanner.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <unistd.h>

namespace {

TEST_F(WorkingTreeScanTest, StatusesAgreeWithGit)
{
    const QByteArray story = "line one\nline two\nline three\nline four\nline five\nline six\n";
    fixture.init(fixture.root());
    fixture.write(".gitignore", "*.log\ntmp/\n");
    fixture.write("keep.txt", "keep\n");
    fixture.write("edit.txt", "old\n");
    fixture.write("staged edit.txt", "old\n");
    fixture.write("gone.txt", "gone\n");
    fixture.write("docs/moved.txt", "moved unchanged\n");
    fixture.write("docs/story.txt", story);
    fixture.write("deep/a/b/c.txt", "deep\n");
    fixture.commit(fixture.root(), "base");

    fixture.write("edit.txt", "new\n");
    fixture.write("staged edit.txt", "staged new\n");
    QFile::remove(fixture.path("gone.txt"));
    QFile::remove(fixture.path("deep/a/b/c.txt"));
    QDir().mkpath(fixture.path("notes"));
    QFile::rename(fixture.path("docs/moved.txt"), fixture.path("notes/moved.txt"));
    QFile::remove(fixture.path("docs/story.txt"));
    fixture.write("notes/story.txt", story + "line seven\n");
    fixture.write("new file.txt", "new\n");
    link("keep.txt", "link to file");
    link("docs", "link to folder");
    fixture.write("build.log", "ignored\n");
    fixture.write("tmp/scratch.txt", "ignored\n");
    fixture.init(fixture.path("nested"));
    fixture.write("nested/inner.txt", "inner\n");
    // Stage all but a few, so git reports renames and ids as the scanner does.
    fixture.git(fixture.root(), {"add", "--all", "--", ".", ":(exclude)nested"});
    fixture.write("edit.txt", "newer\n");
    fixture.write("untracked.txt", "untracked\n");

    const TreeScan result = scan();
    const GitChanges git = gitChanges(fixture);
    const QStringList ours = scannerChanges(result);

    // Every kind of change is present, so the comparison means something.
    for (const char* kind : {"modified ", "added ", "deleted ", "renamed "})
        EXPECT_TRUE(std::ranges::any_of(git.lines, [&](const QString& line) { return line.startsWith(kind); })) << kind;
    EXPECT_EQ(git.lines.filter(QStringLiteral(" <- ")).size(), 2);
    EXPECT_EQ(withoutIds(ours), withoutIds(git.lines)) << ours.join(u'\n').toStdString() << "\n--- git:\n"
                                                       << git.lines.join(u'\n').toStdString();
    // Where git knows the ids (the work tree matches its index), they agree.
    for (const QString& line : git.lines) {
        if (line.contains(QStringLiteral(" work ")) || line.contains(QStringLiteral(" base "))) {
            EXPECT_TRUE(ours.contains(line)) << line.toStdString();
        }
    }
    // git shows the nested repository as one untracked folder; it is not walked.
    EXPECT_EQ(git.untrackedFolders, QStringList{"nested/"});
    for (const CodeFile& file : result.files)
        EXPECT_FALSE(file.path.startsWith(u"nested/") || file.path.startsWith(u"tmp/") || file.path.endsWith(u".log"))
            << file.path.toStdString();
    EXPECT_EQ(result.branch, QStringLiteral("main"));
    EXPECT_FALSE(result.truncated);
}

// git stores a link as its target text, which is there to compare whether
// or not anything is at its end: every link is listed, as git lists it.
TEST_F(WorkingTreeScanTest, LinksAreListedWhereverTheyLead)
{
    fixture.init(fixture.root());
    link("missing-before", "tracked broken");
    fixture.commit(fixture.root(), "base");
    link("missing", "untracked broken");
    link("tracked broken", "link to link");
    QDir().mkpath(fixture.path("folder"));
    link("folder", "link to folder");

    const TreeScan result = scan();
    QStringList listed;
    for (const CodeFile& file : result.files)
        listed << file.path + u' ' + statusWord(file.status);
    EXPECT_EQ(listed, (QStringList{"link to folder added", "link to link added", "tracked broken unchanged",
                                   "untracked broken added"}))
        << listed.join(u", ").toStdString();
    EXPECT_EQ(withoutIds(scannerChanges(result)), withoutIds(gitChanges(fixture).lines));
    const CodeFile* broken = find(result, "untracked broken");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->workID, ObjectID::forBlob("missing"));
}

TEST_F(WorkingTreeScanTest, ChangeHiddenFromStampKeepsCachedIdUntilStampChanges)
{
    fixture.init(fixture.root());
    fixture.write("same.txt", "aaaa");
    fixture.commit(fixture.root(), "base");
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    setModified(fixture.path("same.txt"), when);
    EXPECT_EQ(find(scan(), "same.txt")->status, FileStatus::unchanged);

    // Same size and modification date: the warm scan does not read the file.
    fixture.write("same.txt", "bbbb");
    setModified(fixture.path("same.txt"), when);
    const TreeScan warm = scan();
    EXPECT_EQ(find(warm, "same.txt")->status, FileStatus::unchanged);
    EXPECT_EQ(find(warm, "same.txt")->workID, ObjectID::forBlob("aaaa"));

    setModified(fixture.path("same.txt"), when.addSecs(1));
    const TreeScan touched = scan();
    EXPECT_EQ(find(touched, "same.txt")->status, FileStatus::modified);
    EXPECT_EQ(find(touched, "same.txt")->workID, ObjectID::forBlob("bbbb"));

    // A fresh scanner has no cache and reads the content.
    WorkingTreeScanner fresh(fixture.root());
    setModified(fixture.path("same.txt"), when);
    EXPECT_EQ(find(*fresh.scan(CodeBase::lastCommit()), "same.txt")->status, FileStatus::modified);
}

// One scanner scans, the rules that make the files' ids change, and it scans
// again: it lists what git lists then, not the ids of the old rules.
TEST_F(WorkingTreeScanTest, AWarmScanFollowsTheRulesThatMakeTheIds)
{
    const struct {
        const char* name;
        // Run with the file "x.up" committed as "lower" and "upper" set up as
        // a filter that upper-cases; before the first scan.
        std::function<void()> arrange;
        // Between the two scans.
        std::function<void()> change;
    } rows[] = {
        {"info/attributes gives a filter", [] {},
         [&] { fixture.write(".git/info/attributes", "*.up filter=upper\n"); }},
        {"the tree's attributes give a filter through a macro", [] {},
         [&] { fixture.write(".gitattributes", "[attr]upp filter=upper\n*.up upp\n"); }},
        {"info/attributes makes it text", [&] { fixture.write("x.up", "lower\r\n"); },
         [&] { fixture.write(".git/info/attributes", "*.up text\n"); }},
        {"the filter's program changes",
         [&] { fixture.write(".git/info/attributes", "*.up filter=upper\n"); },
         [&] { fixture.git(fixture.root(), {"config", "filter.upper.clean", "cat"}); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(QDir(fixture.root()).removeRecursively());
        fixture.init(fixture.root());
        fixture.git(fixture.root(), {"config", "filter.upper.clean", "tr a-z A-Z"});
        fixture.write("x.up", "lower\n");
        row.arrange();
        fixture.commit(fixture.root(), "base");
        setModified(fixture.path("x.up"), QDateTime::fromSecsSinceEpoch(1'700'000'000));
        WorkingTreeScanner warm(fixture.root());
        ASSERT_TRUE(warm.scan(CodeBase::lastCommit()));
        row.change();
        const auto again = warm.scan(CodeBase::lastCommit());
        ASSERT_TRUE(again);
        EXPECT_EQ(withoutIds(scannerChanges(*again)), withoutIds(gitChanges(fixture).lines));
        EXPECT_TRUE(gitChanges(fixture).lines.join(u',').contains(u"modified x.up"));
    }
}

// An automatic line-end conversion looks at the staged blob: staged again
// without its CRs, a file the last scan hashed with its CRs kept is unchanged.
TEST_F(WorkingTreeScanTest, AWarmScanFollowsTheStagedBlobOfAnAutomaticConversion)
{
    fixture.init(fixture.root());
    fixture.write("x.txt", "lone\rcr\r\n");
    fixture.commit(fixture.root(), "base");
    fixture.git(fixture.root(), {"config", "core.autocrlf", "input"});
    fixture.write("x.txt", "lower case\r\n");
    WorkingTreeScanner warm(fixture.root());
    const auto before = warm.scan(CodeBase::lastCommit());
    ASSERT_TRUE(before);
    EXPECT_EQ(withoutIds(scannerChanges(*before)), withoutIds(gitChanges(fixture).lines));

    fixture.git(fixture.root(), {"add", "--renormalize", "x.txt"});
    fixture.git(fixture.root(), {"commit", "-q", "-m", "without CRs"});
    const auto after = warm.scan(CodeBase::lastCommit());
    ASSERT_TRUE(after);
    EXPECT_EQ(scannerChanges(*after), gitChanges(fixture).lines);
    EXPECT_TRUE(gitChanges(fixture).lines.isEmpty());
}

// git never runs a filter on an untracked file: a clean filter may store
// what it is given (as LFS does), and a scan only looks.
TEST_F(WorkingTreeScanTest, UntrackedFilesAreNeverRunThroughAFilter)
{
    fixture.init(fixture.root());
    const QString mark = home.path("marks");
    fixture.git(fixture.root(), {"config", "filter.mark.clean", "echo %f >> '" + mark + "'; cat"});
    fixture.write(".gitattributes", "*.bin filter=mark\n");
    fixture.write("tracked.bin", "tracked\n");
    fixture.commit(fixture.root(), "base");
    QFile::remove(mark);
    fixture.write("new.bin", "new\n");
    fixture.write("tracked.bin", "edited\n");

    const TreeScan result = scan();
    EXPECT_EQ(withoutIds(scannerChanges(result)), withoutIds(gitChanges(fixture).lines));
    // The tracked file went through the filter; the new one did not.
    EXPECT_EQ(fileBytes(mark), "tracked.bin\n");
}

// Files under a filter, touched and edited, named as the line-by-line list
// git is handed must quote: every id is git's own.
TEST_F(WorkingTreeScanTest, FilteredFilesGetTheIdsGitGivesThem)
{
    fixture.init(fixture.root());
    fixture.git(fixture.root(), {"config", "filter.upper.clean", "tr a-z A-Z"});
    fixture.write(".gitattributes", "*.up filter=upper\n");
    // Enough for git to be asked in several runs at once, each file of its
    // own content so that an id given to another file shows.
    QStringList names{"a.up", "sub/b.up", "new\nline.up", "\"quoted.up", "back\\slash.up", "c.up"};
    for (int n = 0; n < 200; ++n)
        names << QStringLiteral("many/%1.up").arg(n);
    for (qsizetype i = 0; i < names.size(); ++i)
        fixture.write(names[i], "lower case " + QByteArray::number(i) + '\n');
    fixture.commit(fixture.root(), "base");
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i % 2 == 0)
            setModified(fixture.path(names[i]), QDateTime::fromSecsSinceEpoch(1'700'000'000));
        else
            fixture.write(names[i], "edited case " + QByteArray::number(i) + '\n');
    }
    fixture.write("untracked.up", "new\n");

    const QStringList ours = scannerChanges(scan());
    const GitChanges git = gitChanges(fixture);
    EXPECT_EQ(withoutIds(ours), withoutIds(git.lines));
    EXPECT_EQ(git.lines.filter(u"modified").size(), 103);
    for (const QString& line : git.lines) {
        if (line.contains(u" work ")) {
            EXPECT_TRUE(ours.contains(line)) << line.toStdString();
        }
    }
}

// Git LFS's clean filter, as it works: the content's SHA-256 and size in a
// pointer; each run leaves a line in `mark`.
QString lfsStandIn(const QString& mark)
{
    return "f=$(mktemp); cat > \"$f\"; echo %f >> '" + mark +
           "'; printf 'version https://git-lfs.github.com/spec/v1\\noid sha256:%s\\nsize %s\\n' "
           "\"$(sha256sum < \"$f\" | cut -d' ' -f1)\" \"$(wc -c < \"$f\")\"; rm \"$f\"";
}

// A touched LFS file whose content its pointer names needs no filter run.
TEST_F(WorkingTreeScanTest, LFSFilesMatchingTheirPointerNeedNoFilter)
{
    fixture.init(fixture.root());
    const QString mark = home.path("marks");
    fixture.git(fixture.root(), {"config", "filter.lfs.clean", lfsStandIn(mark)});
    fixture.write(".gitattributes", "*.bin filter=lfs\n");
    for (const char* name : {"one.bin", "two.bin", "edited.bin"})
        fixture.write(name, QByteArray("content of ") + name);
    fixture.commit(fixture.root(), "base");
    ASSERT_TRUE(fixture.git(fixture.root(), {"cat-file", "-p", "HEAD:one.bin"}).startsWith(u"version "));
    QFile::remove(mark);
    for (const char* name : {"one.bin", "two.bin"})
        setModified(fixture.path(name), QDateTime::fromSecsSinceEpoch(1'700'000'000));
    fixture.write("edited.bin", "content of another");

    const QStringList ours = scannerChanges(scan());
    EXPECT_EQ(fileBytes(mark), "edited.bin\n");
    EXPECT_EQ(withoutIds(ours), withoutIds(gitChanges(fixture).lines));
}

// git refuses its status when a required filter is missing or fails; the
// scan says so in git's words instead of listing the file as changed.
TEST_F(WorkingTreeScanTest, ARequiredFilterThatCannotRunIsSaidInGitsWords)
{
    for (const char* clean : {"", "false"}) {
        SCOPED_TRACE(clean);
        ASSERT_TRUE(QDir(fixture.root()).removeRecursively());
        fixture.init(fixture.root());
        fixture.write(".gitattributes", "*.r filter=req\n");
        fixture.write("a.r", "a\n");
        fixture.git(fixture.root(), {"-c", "filter.req.clean=cat", "add", "."});
        fixture.git(fixture.root(), {"commit", "-q", "-m", "base"});
        fixture.git(fixture.root(), {"config", "filter.req.required", "true"});
        if (*clean)
            fixture.git(fixture.root(), {"config", "filter.req.clean", clean});
        setModified(fixture.path("a.r"), QDateTime::fromSecsSinceEpoch(1'700'000'000));

        const auto scanned = scanner.scan(CodeBase::lastCommit());
        const GitFixture::Output git = fixture.run(fixture.root(), {"status", "--porcelain=v2"});
        EXPECT_NE(git.status, 0);
        EXPECT_TRUE(git.stderr.contains(u"fatal: a.r: clean filter 'req' failed")) << git.stderr.toStdString();
        ASSERT_FALSE(scanned);
        const QString said = scanned.error().message();
        EXPECT_TRUE(said.startsWith(u"A filter of this repository could not run: ")) << said.toStdString();
        EXPECT_TRUE(said.contains(u"fatal: a.r: clean filter 'req' failed")) << said.toStdString();
    }
}

// A warm scan takes a folder's names from the last scan only while the folder
// is as it was then, so it lists what a fresh scanner lists: a folder given a
// file and its old time back, or made again in its place, is read again.
TEST_F(WorkingTreeScanTest, AWarmScanListsTheFoldersAsAFreshOneDoes)
{
    fixture.init(fixture.root());
    for (const char* folder : {"kept", "changed", "dated", "replaced"})
        fixture.write(QString::fromLatin1(folder) + QStringLiteral("/a.txt"), "a\n");
    fixture.commit(fixture.root(), "base");
    // Folders last changed long before the scan, whose names it may keep.
    const timespec old[2] = {{0, UTIME_OMIT}, {QDateTime::currentSecsSinceEpoch() - 3600, 0}};
    const auto date = [&](const char* folder) {
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(fixture.path(QString::fromLatin1(folder))).constData(),
                              old, 0),
                  0);
    };
    for (const char* folder : {"kept", "changed", "dated", "replaced"})
        date(folder);
    ASSERT_EQ(scan().files.size(), 4);

    fixture.write("changed/new.txt", "n\n");
    fixture.write("dated/new.txt", "n\n");
    date("dated");
    ASSERT_TRUE(QDir(fixture.path("replaced")).removeRecursively());
    fixture.write("replaced/a.txt", "a\n");
    fixture.write("replaced/new.txt", "n\n");
    date("replaced");

    const auto listed = [](const TreeScan& scan) {
        QStringList lines;
        for (const CodeFile& file : scan.files)
            lines.append(statusWord(file.status) + u' ' + file.path);
        return lines.join(u'\n').toStdString();
    };
    WorkingTreeScanner fresh(fixture.root());
    const std::string expected = listed(*fresh.scan(CodeBase::lastCommit()));
    EXPECT_EQ(std::ranges::count(expected, '\n'), 6);
    EXPECT_EQ(listed(scan()), expected);
}

TEST_F(WorkingTreeScanTest, WalkStopsAtFileLimitWithoutReportingUnreachedFilesDeleted)
{
    fixture.init(fixture.root());
    fixture.write("z-last.txt", "tracked\n");
    fixture.commit(fixture.root(), "base");
    // Five folders sorted before "z-last.txt", so the limit is reached before
    // it; the last file of the last folder is added later.
    constexpr int folders = 5;
    constexpr int perFolder = int(WorkingTreeScanner::fileLimit) / folders;
    const auto makeFile = [&](int folder, int n) {
        QFile file(fixture.path(QStringLiteral("d%1/%2").arg(folder).arg(n, 4, 10, QLatin1Char('0'))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(n));
    };
    for (int folder = 0; folder < folders; ++folder) {
        QDir().mkpath(fixture.path(QStringLiteral("d%1").arg(folder)));
        for (int n = 0; n < perFolder - (folder == folders - 1 ? 1 : 0); ++n)
            makeFile(folder, n);
    }

    // Exactly at the limit, with the tracked file: complete.
    const TreeScan full = scan();
    EXPECT_FALSE(full.truncated);
    EXPECT_EQ(full.files.size(), WorkingTreeScanner::fileLimit);
    ASSERT_TRUE(find(full, "z-last.txt"));
    EXPECT_EQ(find(full, "z-last.txt")->status, FileStatus::unchanged);

    makeFile(folders - 1, perFolder - 1);
    const TreeScan over = scan();
    EXPECT_TRUE(over.truncated);
    EXPECT_EQ(over.files.size(), WorkingTreeScanner::fileLimit);
    EXPECT_FALSE(find(over, "z-last.txt"));
    for (const CodeFile& file : over.files) {
        EXPECT_EQ(file.status, FileStatus::added) << file.path.toStdString();
        EXPECT_TRUE(file.path.startsWith(u'd')) << file.path.toStdString();
    }
}

TEST_F(WorkingTreeScanTest, ListsFilesInFileBrowserOrderWhateverTheirStatus)
{
    fixture.init(fixture.root());
    for (const char* name : {"Zeta.txt", "item10.txt", "gone.txt", "alpha.txt", "item9.txt", "sub/Beta.txt"})
        fixture.write(name, name);
    fixture.commit(fixture.root(), "base");
    QFile::remove(fixture.path("gone.txt"));
    fixture.write("item1.txt", "added");
    fixture.write("alpha.txt", "edited");

    // Case ignored and runs of digits by value, deleted and added files among
    // the rest.
    EXPECT_EQ(
        scannedPathsIn(QLocale(QLocale::English, QLocale::UnitedStates)),
        (QStringList{"alpha.txt", "gone.txt", "item1.txt", "item9.txt", "item10.txt", "sub/Beta.txt", "Zeta.txt"}));
}

TEST_F(WorkingTreeScanTest, ListsThousandsOfFilesInFileBrowserOrder)
{
    // Listed by bytes, "n899.txt" comes just before "n9.txt"; with 4,207
    // files that step back falls where one batch of the scan's sort keys
    // ends and the next begins.
    fixture.init(fixture.root());
    constexpr int count = 4207;
    QStringList expected;
    for (int n = 1; n <= count; ++n) {
        const QString name = QStringLiteral("n%1.txt").arg(n);
        QFile file(fixture.path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        expected << name;
    }

    EXPECT_EQ(scannedPathsIn(QLocale(QLocale::English, QLocale::UnitedStates)), expected);
}

TEST_F(WorkingTreeScanTest, AKeptScannerSortsAgainWhenTheNamesOrTheLocaleChange)
{
    fixture.init(fixture.root());
    for (const char* name : {"banana.txt", "zebra.txt", "\u00e5ngstr\u00f6m.txt"})
        fixture.write(QString::fromUtf8(name), name);
    fixture.commit(fixture.root(), "base");

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(scannedPathsIn(english), (QStringList{"\u00e5ngstr\u00f6m.txt", "banana.txt", "zebra.txt"}));
    // As many paths as before, one of them new.
    ASSERT_TRUE(QFile::rename(fixture.path("zebra.txt"), fixture.path("aardvark.txt")));
    EXPECT_EQ(scannedPathsIn(english), (QStringList{"aardvark.txt", "\u00e5ngstr\u00f6m.txt", "banana.txt"}));
    // The same paths in the same sequence, where Swedish puts "å" after "z".
    EXPECT_EQ(scannedPathsIn(QLocale(QLocale::Swedish, QLocale::Sweden)),
              (QStringList{"aardvark.txt", "banana.txt", "\u00e5ngstr\u00f6m.txt"}));
}
} // namespace
