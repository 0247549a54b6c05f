#include "forge/github_documents.h"

#include "support/github_stand_in.h"

#include <gtest/gtest.h>

namespace {

using namespace GitHubDocuments;

TEST(GitHubDocuments, WritesEveryTextAsOneLiteralOnOneLine)
{
    struct Case {
        const char16_t* text;
        const char16_t* literal;
    };
    const Case cases[] = {
        {u"a\"b", u"\"a\\\"b\""},
        {u"\\n", u"\"\\\\n\""},
        {u"\n", u"\"\\n\""},
        {u"", u"\"\""},
        {u"T\r\n\tx", u"\"T\\r\\n\\tx\""},
        // Control characters GraphQL admits in no string.
        {u"a\u0001\u001B\u001F", u"\"a\\u0001\\u001B\\u001F\""},
        {u"é ✓ \u007F", u"\"é ✓ \u007F\""},
    };
    for (const Case& row : cases) {
        // A length of -1 reads up to the terminator; an empty text passes 0.
        const QString text = QString::fromUtf16(row.text, row.text[0] == 0 ? 0 : -1);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(literal(text), QString::fromUtf16(row.literal));
        EXPECT_FALSE(literal(text).contains(u'\n'));
        // Reading the literal back must give the original, so an escape that merely looks right is
        // not enough.
        EXPECT_EQ(GitHubStandIn::literalAt(literal(text), 0), text);
    }
    // The table's texts end at their first zero character, so a text with one inside is built here
    // by hand.
    const QString nul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    EXPECT_EQ(literal(nul), QStringLiteral("\"a\\u0000b\""));
}

TEST(GitHubDocuments, AsksForEachRepositoryTwiceUnderNumberedAliases)
{
    const QString two =
        portfolio({{QStringLiteral("o"), QStringLiteral("a")}, {QStringLiteral("o"), QStringLiteral("b")}});
    const QString expected =
        QStringLiteral("query Portfolio {\n  rateLimit { cost remaining resetAt }\n"
                       "  repo0: repository(owner: \"o\", name: \"a\") {\n    ...RepoFacts\n  }\n"
                       "  issues0: repository(owner: \"o\", name: \"a\") {\n    ...RepoIssues\n  }\n"
                       "  repo1: repository(owner: \"o\", name: \"b\") {\n    ...RepoFacts\n  }\n"
                       "  issues1: repository(owner: \"o\", name: \"b\") {\n    ...RepoIssues\n  }\n}"
                       "\n\nfragment RepoFacts on Repository {\n");
    // Compares the start only: the two aliases per repository, numbered from 0, and the first
    // fragment after the query.
    EXPECT_TRUE(two.startsWith(expected)) << two.toStdString();
    EXPECT_TRUE(two.contains(QStringLiteral("pullRequests(states: OPEN, first: 50, orderBy")));

    // Without repositories no fragment is written either, as GraphQL rejects a document with
    // unused fragments.
    EXPECT_EQ(portfolio({}), QStringLiteral("query Portfolio {\n  rateLimit { cost remaining resetAt }\n\n}"));
}

TEST(GitHubDocuments, SplicesRefsMergesAndUpdatesAsTheMutationsTakeThem)
{
    // The caller passes the bare branch name; the document adds "refs/heads/".
    EXPECT_TRUE(createRef(QStringLiteral("R1"), QStringLiteral("feature/x"), QStringLiteral("abc"))
                    .contains(QStringLiteral("    name: \"refs/heads/feature/x\",\n")));

    const QString rebase =
        mergePullRequest(QStringLiteral("PR1"), QStringLiteral("abc"), MergeMethod::rebase, std::nullopt);
    // No body means no commitBody member, and the comma after the method goes with it.
    EXPECT_TRUE(rebase.contains(QStringLiteral("    expectedHeadOid: \"abc\",\n    mergeMethod: REBASE\n  }) {")));
    EXPECT_FALSE(rebase.contains(QStringLiteral("commitBody")));
    // An empty text is still a body, unlike std::nullopt, and is sent as one.
    const QString squash =
        mergePullRequest(QStringLiteral("PR1"), QStringLiteral("abc"), MergeMethod::squash, QString());
    EXPECT_TRUE(squash.contains(QStringLiteral("mergeMethod: SQUASH,\n    commitBody: \"\"\n  }) {")));

    EXPECT_TRUE(updatePullRequest(QStringLiteral("PR1"), PullRequestField::baseRefName, QStringLiteral("dev"))
                    .contains(QStringLiteral("{ pullRequestId: \"PR1\", baseRefName: \"dev\" }")));
    const QString open = createPullRequest(QStringLiteral("R1"), QStringLiteral("h"), QStringLiteral("b"),
                                           QStringLiteral("T"), QStringLiteral("B"), Draft::no);
    const QString draft = createPullRequest(QStringLiteral("R1"), QStringLiteral("h"), QStringLiteral("b"),
                                            QStringLiteral("T"), QStringLiteral("B"), Draft::yes);
    // Turning the flag in one document must give the other, so nothing else may depend on it.
    EXPECT_EQ(QString(open).replace(QStringLiteral("draft: false"), QStringLiteral("draft: true")), draft);
}

TEST(RepoSlug, ParsesTwoPiecesAroundSlashesKeepingCase)
{
    EXPECT_EQ(RepoSlug::parse(u"Owner/Repo"), (RepoSlug{QStringLiteral("Owner"), QStringLiteral("Repo")}));
    // Empty pieces around slashes are skipped before counting; then exactly two must remain, so
    // "a" and "a/b/c" give nothing.
    for (const char16_t* text : {u"a//b", u"/a/b", u"a/b/"})
        EXPECT_EQ(RepoSlug::parse(text), (RepoSlug{QStringLiteral("a"), QStringLiteral("b")}));
    for (const char16_t* text : {u"a", u"a/b/c", u""})
        EXPECT_EQ(RepoSlug::parse(text), std::nullopt);
    EXPECT_NE((RepoSlug{QStringLiteral("a"), QStringLiteral("b")}),
              (RepoSlug{QStringLiteral("A"), QStringLiteral("b")}));
}

} // namespace
