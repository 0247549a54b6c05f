/*
 * Builds one folder per attributes line, holding one file per sample content, and compares the
 * blob id of our converted bytes with the id git computes for the same file. Both sides work from
 * the same rules text: git reads it from .gitattributes, our code parses the string.
 */
#include "git/git_attributes.h"
#include "git/object_id.h"

#include "support/git_fixture.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Each attributes line against contents that tell the conversions apart,
// hashed by us and by `git hash-object`, which stores a file the way
// `git add` would.
TEST(GitAttributes, HashesWhatGitStores)
{
    const QStringList lines{
        "text",       "-text",         "binary",         "text=auto",        "eol=crlf",    "eol=lf", "crlf", "-crlf",
        "crlf=input", "text eol=crlf", "-text eol=crlf", "text=auto eol=lf", "binary text", "!text",  "diff",
    };
    // The explicit length 6 keeps the bytes after the NUL, where a plain literal would end.
    const QList<QByteArray> contents{
        "a\r\nb\r\n", "a\r\nb\n", "lone\rcr\r\n", QByteArray("nul\0\r\n", 6), "a\nb\n", "end\r\n\x1a", "",
    };
    GitFixture fixture;
    fixture.init(fixture.root());
    QString rulesText;
    QStringList paths;
    for (qsizetype row = 0; row < lines.size(); ++row) {
        rulesText += QStringLiteral("row%1/* %2\n").arg(row).arg(lines[row]);
        for (qsizetype column = 0; column < contents.size(); ++column) {
            paths << QStringLiteral("row%1/c%2").arg(row).arg(column);
            fixture.write(paths.back(), contents[column]);
        }
    }
    // A later line for the same files wins over an earlier one.
    rulesText = QStringLiteral("row%1/* text\n").arg(lines.indexOf(QStringLiteral("!text"))) + rulesText;
    // Has to be in place before hash-object runs, since git looks up each path's attributes there.
    fixture.write(".gitattributes", rulesText.toUtf8());

    const QStringList theirs = fixture.git(fixture.root(), QStringList{"hash-object", "--"} + paths).split(u'\n');
    ASSERT_EQ(theirs.size(), paths.size());
    const std::vector<GitAttributes::Rule> rules = GitAttributes::parseRules(rulesText, {});
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // Paths were added row by row, so with 7 contents i = 23 is row 3 (text=auto) and column 2
        // (the lone CR).
        const QString& path = paths[i];
        const auto conversion =
            GitAttributes::treatment(path, path.section(u'/', 1), rules, {}, GitAttributes::Conversion::none).conversion;
        const QByteArray stored = GitAttributes::toGit(contents[i % contents.size()], conversion, [] { return false; });
        EXPECT_EQ(ObjectID::forBlob(stored).hex(), theirs[i]) << lines[i / contents.size()].toStdString() << " on "
                                                              << contents[i % contents.size()].toHex().toStdString();
    }
}

} // namespace
