/*
 * Checks what a GateFile derives from a forge's changed file: an id to remember a reading by,
 * whether its diff can be shown, and whether its key names content. That last answer decides if a
 * reading may outlive a move of the head. The path alone settles the binary guess and the short
 * label.
 */
#include "gate/gate_file.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(GateFile, ReadKeysAvailabilityAndKinds)
{
    const QString blob = u"0123456789abcdef0123456789abcdef01234567"_s;
    ChangedFile patched{.sha = blob, .filename = u"src/app.c"_s, .additions = 1, .patch = u"@@ -1 +1 @@\n-a\n+b"_s};
    ChangedFile sameContentElsewhere = patched;
    sameContentElsewhere.filename = u"src/copy.c"_s;
    // A patch that is present but holds no text means there is no textual diff. The next file
    // leaves the patch out and has three additions, which reads as too large.
    ChangedFile empty{.sha = u"diff-sha256:ff"_s, .filename = u"empty.txt"_s, .patch = QString()};
    ChangedFile large{.sha = blob.toUpper(), .filename = u"big.json"_s, .additions = 3};
    ChangedFile logo{.sha = u"diff-sha256:ab"_s, .filename = u"assets/Logo.PNG"_s};

    const QList<GateFile> files = GateFile::fromChangedFiles({patched, sameContentElsewhere, empty, large, logo});
    ASSERT_EQ(files.size(), 5);
    EXPECT_EQ(files[0].id, blob + u"src/app.c"_s);
    // The id joins key and path, so reading one of two files with equal content doesn't mark the
    // other as read.
    EXPECT_NE(files[0].id, files[1].id);
    EXPECT_EQ(files[0].availability, ChangedFile::Availability(ChangedFile::Patch{u"@@ -1 +1 @@\n-a\n+b"_s}));
    EXPECT_EQ(files[2].availability, ChangedFile::Availability(ChangedFile::NoTextualDiff{}));
    EXPECT_EQ(files[3].availability, ChangedFile::Availability(ChangedFile::TooLarge{3, 0}));
    EXPECT_TRUE(files[3].namesContent);
    EXPECT_TRUE(files[4].looksBinary);
    EXPECT_FALSE(files[0].looksBinary);
}

TEST(GateFile, KeysThatNameContent)
{
    struct Case {
        QString sha;
        bool namesContent;
    };
    // A key names content when it is 40 or 64 hex digits in either case, or starts with the
    // diff-sha256 prefix. U+0661 is a digit to Unicode but not a hex digit, so a test such as
    // QChar::isDigit would wrongly let it through.
    const QList<Case> cases = {
        {QString(40, u'a'), true},
        {QString(64, u'F'), true},
        {QString(39, u'a') + u'g', false},
        {QString(41, u'a'), false},
        {QString(39, u'a') + QChar(0x0661), false},
        {u"diff-sha256:"_s, true},
        {u"src/path-only.c"_s, false},
        {QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GateFile::keyNamesContent(c.sha), c.namesContent) << c.sha.toStdString();
}

TEST(GateFile, BinaryNamesAndShortPaths)
{
    struct Binary {
        QString path;
        bool looksBinary;
    };
    // Just the last extension of the file name counts, whole and in any case. A dot in a directory
    // name or at the start of the name makes no extension.
    const QList<Binary> names = {
        {u"Logo.PNG"_s, true},       {u"archive.tar.gz"_s, true}, {u"Makefile"_s, false},     {u"lib/libx.a"_s, true},
        {u"dir.png/notes"_s, false}, {u".png"_s, false},          {u"fonts/x.woff2"_s, true}, {u"a.pngx"_s, false},
    };
    for (const Binary& name : names)
        EXPECT_EQ(GateFile::pathLooksBinary(name.path), name.looksBinary) << name.path.toStdString();

    struct Short {
        QString path;
        QString shortPath;
    };
    // The last two parts of the path remain, and empty parts between slashes are skipped.
    const QList<Short> paths = {{u"src/app/main.c"_s, u"app/main.c"_s},
                                {u"README"_s, u"README"_s},
                                {u"/a//b/"_s, u"a/b"_s},
                                {QString(), QString()}};
    for (const Short& p : paths)
        EXPECT_EQ(GateFile{.path = p.path}.shortPath(), p.shortPath) << p.path.toStdString();
}
