/*
 * Holds PatchFile::split to patches written out in a table and to a diff git itself makes. The
 * table test compares whole PatchFile values, so both names, the content kind and the hunk text
 * must agree at once. The second test commits two versions of three files, splits the diff between
 * them and hands the text file's hunks to DiffHunk::parse. It then checks the line numbers against
 * the two lists the file was written from, and last parses the same hunks cut short.
 */
#include "gate/diff_hunk.h"

#include "patch_file.h"

#include "support/git_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Content = PatchFile::Content;

} // namespace

TEST(PatchFile, SplitReadsEachFileOfAPatch)
{
    struct Case {
        const char* name;
        QString patch;
        QList<PatchFile> files;
    };
    // The case with " b/" in its name has only the git line to go by. "a/x b/y b/x b/y" is 15
    // long, so the middle is 7 and both halves read "x b/y"; splitting at the first " b/", at 3,
    // would give "x" and "y b/x b/y".
    const QList<Case> cases = {
        {"two text files, the last line feed of each left out",
         u"diff --git a/one.c b/one.c\nindex 1..2 100644\n--- a/one.c\n+++ b/one.c\n@@ -1 +1 @@\n-a\n+b\n"
         "diff --git a/two.c b/two.c\n--- a/two.c\n+++ b/two.c\n@@ -3 +3 @@\n-c\n+d\n"_s,
         {{u"one.c"_s, u"one.c"_s, Content::text, u"@@ -1 +1 @@\n-a\n+b"_s},
          {u"two.c"_s, u"two.c"_s, Content::text, u"@@ -3 +3 @@\n-c\n+d"_s}}},
        {"a binary file and a rename with no content",
         u"diff --git a/logo.png b/logo.png\nindex 1..2 100644\nBinary files a/logo.png and b/logo.png differ\n"
         "diff --git a/old name.c b/new name.c\nsimilarity index 100%\nrename from old name.c\nrename to new name.c\n"_s,
         {{u"logo.png"_s, u"logo.png"_s, Content::binary, QString()},
          {u"old name.c"_s, u"new name.c"_s, Content::none, QString()}}},
        {"a literal binary patch's data is not read as hunks",
         u"diff --git a/a.bin b/a.bin\nnew file mode 100644\nindex 0..1\nGIT binary patch\nliteral 3\nKcmZ>=\n\nliteral 0\nHcmV?d00001\n"_s,
         {{u"a.bin"_s, u"a.bin"_s, Content::binary, QString()}}},
        {"an added and a deleted file keep the other side's name",
         u"diff --git a/new.txt b/new.txt\nnew file mode 100644\n--- /dev/null\n+++ b/new.txt\n@@ -0,0 +1 @@\n+x\n"
         "diff --git a/gone.txt b/gone.txt\ndeleted file mode 100644\n--- a/gone.txt\n+++ /dev/null\n@@ -1 +0,0 @@\n-y"_s,
         {{u"new.txt"_s, u"new.txt"_s, Content::text, u"@@ -0,0 +1 @@\n+x"_s},
          {u"gone.txt"_s, u"gone.txt"_s, Content::text, u"@@ -1 +0,0 @@\n-y"_s}}},
        {"a name holding \" b/\" splits in the middle",
         u"diff --git a/x b/y b/x b/y\nold mode 100644\nnew mode 100755\n"_s,
         {{u"x b/y"_s, u"x b/y"_s, Content::none, QString()}}},
        {"a plain unified diff is one file",
         u"--- a/f.txt\t2024-01-01\n+++ b/f.txt\t2024-01-02\n@@ -1 +1 @@\n-a\n+b\n"_s,
         {{u"f.txt"_s, u"f.txt"_s, Content::text, u"@@ -1 +1 @@\n-a\n+b"_s}}},
        {"text that is no patch gives no file", u"hello\nworld\n"_s, {}},
        {"a truncated header still names its file",
         u"diff --git a/cut.c b/cut.c\nindex 12"_s,
         {{u"cut.c"_s, u"cut.c"_s, Content::none, QString()}}},
    };
    // The cases share one test, so the name is printed with a mismatch to tell which one failed,
    // and the rest still run.
    for (const Case& c : cases) {
        EXPECT_EQ(PatchFile::split(c.patch), c.files) << c.name;
    }
}

// Every line git's own diff of two real commits shows stands at the number the
// reader gives it, in the old file for old numbers and the new file for new.
TEST(PatchFile, NumbersMatchTheFilesOfRealCommits)
{
    GitFixture git;
    const QString repo = git.path(u"repo"_s);
    git.init(repo);
    QStringList before;
    for (int i = 1; i <= 60; ++i)
        before.append(u"line %1"_s.arg(i));
    QStringList after = before;
    after[2] = u"changed three"_s;
    after.insert(10, u"inserted after ten"_s);
    after.removeAt(40);
    after.append(u"the new end"_s);
    git.write(u"repo/text.txt"_s, (before.join(u'\n') + u'\n').toUtf8());
    git.write(u"repo/moved.txt"_s, "unchanged content\n");
    // The length is given because the bytes start with a zero, which would end a C string at once;
    // that zero is also what makes git treat the file as binary.
    git.write(u"repo/image.bin"_s, QByteArray("\x00\x01\x02", 3));
    const QString first = git.commit(repo);
    git.write(u"repo/text.txt"_s, (after.join(u'\n') + u'\n').toUtf8());
    git.git(repo, {u"mv"_s, u"moved.txt"_s, u"renamed.txt"_s});
    git.write(u"repo/image.bin"_s, QByteArray("\x00\x03", 2));
    const QString second = git.commit(repo);

    // Without -M, a git set up not to detect renames would show moved.txt as one file deleted and
    // another added.
    const QString patch = git.git(repo, {u"diff"_s, u"-M"_s, first, second});
    const QList<PatchFile> files = PatchFile::split(patch);
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0].newPath, u"image.bin"_s);
    EXPECT_EQ(files[0].content, Content::binary);
    EXPECT_EQ(files[1].oldPath, u"moved.txt"_s);
    EXPECT_EQ(files[1].newPath, u"renamed.txt"_s);
    EXPECT_EQ(files[1].content, Content::none);
    ASSERT_EQ(files[2].content, Content::text);

    const QList<DiffHunk> hunks = DiffHunk::parse(files[2].diff);
    ASSERT_EQ(hunks.size(), 4);
    // Ids run on from one hunk to the next instead of starting again at 0.
    qint64 nextID = 0;
    qint64 changed = 0;
    for (const DiffHunk& hunk : hunks) {
        EXPECT_EQ(hunk.missingLines(), 0);
        for (const DiffLine& line : hunk.lines) {
            EXPECT_EQ(line.id, nextID++);
            if (line.oldNumber) {
                // Numbers start at 1 and the list at 0. A number outside the list yields an empty
                // string from value(), which fails the comparison instead of stopping the run.
                EXPECT_EQ(before.value(*line.oldNumber - 1), line.text) << "old " << *line.oldNumber;
            }
            if (line.newNumber) {
                EXPECT_EQ(after.value(*line.newNumber - 1), line.text) << "new " << *line.newNumber;
            }
            changed += line.kind == DiffLine::Kind::context ? 0 : 1;
        }
    }
    // The replaced line counts twice, as removed and as added; the insert, the removal and the new
    // end count once each.
    EXPECT_EQ(changed, 5);

    // Cut inside the third hunk, before its removed line: what came before is
    // read as it was, and the cut hunk says how many lines it lacks.
    const QString& whole = files[2].diff;
    // The search starts at the third header, since the first hunk has a removed line too.
    const qsizetype cut = whole.indexOf(u"\n-"_s, whole.indexOf(hunks[2].header));
    const QList<DiffHunk> truncated = DiffHunk::parse(QStringView(whole).first(cut));
    ASSERT_EQ(truncated.size(), 3);
    EXPECT_EQ(truncated.first(2), hunks.first(2));
    EXPECT_EQ(truncated[2].lines, hunks[2].lines.first(truncated[2].lines.size()));
    // The third hunk has seven lines: three of context, the removed one, three more of context.
    // The cut keeps the first three.
    EXPECT_EQ(truncated[2].missingLines(), 4);
}
