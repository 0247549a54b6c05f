/*
 * Checks the parsers of commit and tree objects on bytes written out in the tables, with no
 * repository involved. Commit content goes through GitCommitHeader::parse and GitLogEntry::parse,
 * tree content through GitTreeEntry::parseTree, and the result is compared as a whole value or as
 * an exact error. The two commit parsers differ in strictness: the header needs a readable tree
 * line, while a log entry is made even without one and leaves out what it cannot read. Each parse
 * is handed the same ID, which the errors quote in short form.
 */
#include "git/git_commit_header.h"
#include "git/git_log_entry.h"
#include "git/git_tree_entry.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

// Given to the parsers as the ID of commits and trees alike, though no content here hashes to it.
// Only its first seven digits, abcdef0, appear in the expected errors.
const ObjectID commitID = *ObjectID::fromHex(QByteArrayView("abcdef0123456789abcdef0123456789abcdef01"));
const QByteArray treeHex = "4b825dc642cb6eb9a060e54bf8d69288fbee4904";
const QByteArray parentHex = "1111111111111111111111111111111111111111";
const QByteArray otherParentHex = "2222222222222222222222222222222222222222";

// Dereferences the result unchecked, so it takes 40 hex digits and nothing else. The rows' broken
// IDs are written straight into the content instead.
ObjectID hexID(const QByteArray& hex)
{
    return *ObjectID::fromHex(QByteArrayView(hex));
}

struct HeaderCase {
    std::string name;
    QByteArray content;
    // Absent: the header is corrupt.
    std::optional<GitCommitHeader> expected;
};

class CommitHeaderParsing : public testing::TestWithParam<HeaderCase> {};

TEST_P(CommitHeaderParsing, ReadsTreeParentsAndCommitterTimeOrReportsAMissingTree)
{
    const auto header = GitCommitHeader::parse(commitID, GetParam().content);
    if (GetParam().expected) {
        ASSERT_TRUE(header.has_value()) << header.error().message().toStdString();
        // Compares the committer time along with the tree and parents. Rows that give no time
        // expect the header's default, which is what content without a committer line must
        // produce.
        EXPECT_EQ(*header, *GetParam().expected);
    } else {
        ASSERT_FALSE(header.has_value());
        // All failing rows share this one error, whether the tree line is absent, unreadable, or
        // replaced by a later unreadable one.
        EXPECT_EQ(header.error(), GitError::corrupt(QStringLiteral("commit abcdef0 has no tree")));
        // The wording is pinned separately, because message() puts a prefix before the detail and
        // a full stop after it.
        EXPECT_EQ(header.error().message(),
                  QStringLiteral("Could not read the repository: commit abcdef0 has no tree."));
    }
}

// TwoParentsInLineOrder puts 2222… before 1111…, so a parser that sorted the parents would fail.
// In CommitterTimeAfterTheMail a 9 stands before the address, so the time has to be looked for
// after it, and the offset -0130 leaves 1700000000 unchanged. A blank line ends the header, so a
// parent or tree line below it belongs to the message. A later tree line replaces an earlier one
// even when it cannot be read.
INSTANTIATE_TEST_SUITE_P(
    Table, CommitHeaderParsing,
    testing::Values(
        HeaderCase{"Root", "tree " + treeHex + "\nauthor A <a> 1 +0000\n\nmessage\n",
                   GitCommitHeader{hexID(treeHex), {}}},
        HeaderCase{"TwoParentsInLineOrder",
                   "tree " + treeHex + "\nparent " + otherParentHex + "\nparent " + parentHex + "\n\nmerge\n",
                   GitCommitHeader{hexID(treeHex), {hexID(otherParentHex), hexID(parentHex)}}},
        HeaderCase{"UnparsableParentSkipped", "tree " + treeHex + "\nparent 1234\nparent " + parentHex + "\n",
                   GitCommitHeader{hexID(treeHex), {hexID(parentHex)}}},
        HeaderCase{"MessageLinesAreNotHeader", "tree " + treeHex + "\n\nparent " + parentHex + "\n",
                   GitCommitHeader{hexID(treeHex), {}}},
        HeaderCase{"CommitterTimeAfterTheMail",
                   "tree " + treeHex + "\nauthor A <a> 5 +0000\ncommitter C 9 <c> 1700000000 -0130\n\nmessage\n",
                   GitCommitHeader{hexID(treeHex), {}, 1700000000}},
        HeaderCase{"UnparsableCommitterTimeIsZero", "tree " + treeHex + "\ncommitter C <c> soon +0000\n",
                   GitCommitHeader{hexID(treeHex), {}, 0}},
        HeaderCase{"LaterTreeLineWins", "tree " + parentHex + "\ntree " + treeHex + "\n",
                   GitCommitHeader{hexID(treeHex), {}}},
        HeaderCase{"Empty", "", std::nullopt}, HeaderCase{"NoTreeLine", "parent " + parentHex + "\n\n", std::nullopt},
        HeaderCase{"UnparsableTree", "tree 4b825dc\n\n", std::nullopt},
        HeaderCase{"LaterUnparsableTreeWins", "tree " + treeHex + "\ntree zz\n", std::nullopt},
        HeaderCase{"TreeOnlyInMessage", "author A <a> 1 +0000\n\ntree " + treeHex + "\n", std::nullopt},
        HeaderCase{"UpperCaseKeyword", "TREE " + treeHex + "\n", std::nullopt}),
    CaseName());

// Has no expected value, because every row must fail in the same way.
struct TreeCase {
    std::string name;
    QByteArray content;
};

class CorruptTreeParsing : public testing::TestWithParam<TreeCase> {};

TEST_P(CorruptTreeParsing, NamesTheTree)
{
    const auto entries = GitTreeEntry::parseTree(commitID, GetParam().content);
    ASSERT_FALSE(entries.has_value());
    // The error names the tree but not which part of it is broken, so all the rows look alike to a
    // caller.
    EXPECT_EQ(entries.error(), GitError::corrupt(QStringLiteral("tree abcdef0")));
}

// The raw form in which a tree entry holds an ID. The byte 0x11 is neither a space nor a NUL, so
// the ID cannot pass for the end of a mode or a name.
const QByteArray rawID(20, '\x11');

// An entry is a mode, a space, a name, a NUL and 20 raw bytes. ShortID stops at 19 of them.
// TruncatedSecondEntry begins with a sound entry, so it also shows that no partial list is
// returned. The NUL is added as a QByteArray of its own, since a plain string literal turned into
// a QByteArray ends at its first NUL.
INSTANTIATE_TEST_SUITE_P(Table, CorruptTreeParsing,
                         testing::Values(TreeCase{"NoSpace", "100644" + QByteArray(1, '\0') + rawID},
                                         TreeCase{"NoNul", "100644 name" + rawID},
                                         TreeCase{"ShortID", "100644 name" + QByteArray(1, '\0') + rawID.left(19)},
                                         TreeCase{"TruncatedSecondEntry",
                                                  "100644 a" + QByteArray(1, '\0') + rawID + "100644 b"},
                                         TreeCase{"NulBeforeSpace", "100644" + QByteArray(1, '\0') + " x" +
                                                                        QByteArray(1, '\0') + rawID.left(10)}),
                         CaseName());

TEST(TreeParsing, EmptyTreeHasNoEntries)
{
    // A tree without entries is a valid object and must give an empty list, not the error used for
    // damage.
    const auto entries = GitTreeEntry::parseTree(commitID, {});
    ASSERT_TRUE(entries.has_value());
    EXPECT_TRUE(entries->isEmpty());
}

TEST(TreeParsing, NamesKeepSpacesAndBytesThatAreNotUtf8)
{
    // The mode ends at the first space, so the spaces further on belong to the name. The second
    // name ends in the lone byte 0xE9, which is not valid UTF-8.
    const QByteArray content = "100644 with space.txt" + QByteArray(1, '\0') + rawID + "40000 caf\xe9" +
                               QByteArray(1, '\0') + QByteArray(20, '\x22');
    const auto entries = GitTreeEntry::parseTree(commitID, content);
    ASSERT_TRUE(entries.has_value());
    // The stray byte 0xE9 is expected as the single unit 0xDC00 + 0xE9 = 0xDCE9. Valid UTF-8 never
    // decodes to a lone surrogate, so such a name stays distinct and its byte can be recovered.
    const QList<GitTreeEntry> expected{
        {QStringLiteral("100644"), QStringLiteral("with space.txt"), *ObjectID::fromRaw(rawID)},
        {QStringLiteral("40000"), QStringLiteral("caf") + QChar(0xDCE9), *ObjectID::fromRaw(QByteArray(20, '\x22'))},
    };
    EXPECT_EQ(*entries, expected);
}

struct LogCase {
    std::string name;
    QByteArray content;
    GitLogEntry expected;
};

class LogEntryParsing : public testing::TestWithParam<LogCase> {};

TEST_P(LogEntryParsing, ReadsParentAuthorDateAndHeadline)
{
    // The result is compared directly: parse returns an entry and not an error, even for content
    // with no tree line.
    EXPECT_EQ(GitLogEntry::parse(commitID, GetParam().content), GetParam().expected);
}

// Takes milliseconds while commits hold seconds: 1700000000 in a row's content is 1700000000000
// here, and 12.5 becomes 12500.
QDateTime utc(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// Expected values stand in the order ID, first parent, headline, author, date. The first row's
// +0100 must not move the moment. FirstParsableParentWins passes over "nope" and takes 2222…, not
// the last parent. EncodingHeaderNamesTheCharset uses the byte 0x80, a euro sign in windows-1252
// but a control character in Latin-1, so it passes only if the encoding line is obeyed.
// UnknownEncodingFallsBack expects UTF-8 reading for a charset that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Table, LogEntryParsing,
    testing::Values(
        LogCase{
            "AuthorWithOffsetIgnored",
            "tree " + treeHex + "\nparent " + parentHex +
                "\nauthor A U Thor <a@example.com> 1700000000 +0100\ncommitter C <c> 5 +0000\n\nFix it\n\nDetails\n",
            {commitID, hexID(parentHex), QStringLiteral("Fix it"), QStringLiteral("A U Thor"), utc(1700000000000)}},
        LogCase{"FirstParsableParentWins",
                "tree " + treeHex + "\nparent nope\nparent " + otherParentHex + "\nparent " + parentHex + "\n\nMerge\n",
                {commitID, hexID(otherParentHex), QStringLiteral("Merge"), {}, std::nullopt}},
        LogCase{"TimeNotANumber",
                "tree " + treeHex + "\nauthor \tName \t<n@example.com> soon +0100\n\nx\n",
                {commitID, std::nullopt, QStringLiteral("x"), QStringLiteral("Name"), std::nullopt}},
        LogCase{"FractionalSeconds",
                "tree " + treeHex + "\nauthor Name <n> 12.5 +0000\n\nx",
                {commitID, std::nullopt, QStringLiteral("x"), QStringLiteral("Name"), utc(12500)}},
        LogCase{"LaterAuthorLineWins",
                "author First <f> 1 +0000\nauthor Second <s> 2 +0000\n\nx",
                {commitID, std::nullopt, QStringLiteral("x"), QStringLiteral("Second"), utc(2000)}},
        LogCase{"NameWithoutAddress",
                "author Lonely\n\nx",
                {commitID, std::nullopt, QStringLiteral("x"), QStringLiteral("Lonely"), std::nullopt}},
        LogCase{"MessageStartingWithBlankLines",
                "tree " + treeHex + "\n\n\n\n\nFirst words\nsecond\n",
                {commitID, std::nullopt, QStringLiteral("First words"), {}, std::nullopt}},
        LogCase{"NoMessage", "tree " + treeHex + "\n", {commitID, std::nullopt, {}, {}, std::nullopt}},
        LogCase{"Utf8MessageAndName",
                "author Zo\xc3\xab <z> 1 +0000\n\nCaf\xc3\xa9 \xe2\x9c\x93\n",
                {commitID, std::nullopt, QStringLiteral("Caf\u00e9 \u2713"), QStringLiteral("Zo\u00eb"), utc(1000)}},
        LogCase{"BytesThatAreNotUtf8ReadAsLatin1",
                "author Zo\xeb <z> 1 +0000\n\nCaf\xe9 cr\xe8me\n",
                {commitID, std::nullopt, QStringLiteral("Caf\u00e9 cr\u00e8me"), QStringLiteral("Zo\u00eb"), utc(1000)}},
        LogCase{"EncodingHeaderNamesTheCharset",
                "tree " + treeHex + "\nauthor Zo\xeb <z> 1 +0000\nencoding windows-1252\n\n\x80 5 caf\xe9\n",
                {commitID, std::nullopt, QStringLiteral("\u20ac 5 caf\u00e9"), QStringLiteral("Zo\u00eb"), utc(1000)}},
        LogCase{"UnknownEncodingFallsBack",
                "encoding no-such-charset\n\nCaf\xc3\xa9\n",
                {commitID, std::nullopt, QStringLiteral("Caf\u00e9"), {}, std::nullopt}}),
    CaseName());

} // namespace
