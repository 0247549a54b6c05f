/*
 * Checks the client's GraphQL documents against GitHub's schema by running a Node script on them.
 * The fixture first makes sure that node, the schema package and the script are present; the
 * helper then writes the documents to files, runs the script once and returns its exit code and
 * error output. One test expects the real documents to pass, the other that altered ones are
 * refused.
 */
#include "forge/github_documents.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString validatorScript()
{
    return QStringLiteral(VALIDATE_GRAPHQL_SCRIPT);
}

// An exit code of -1 stands for no verdict, as when a document file cannot be opened or node
// crashes, and differs from both codes the tests expect.
struct Validation {
    int exitCode = -1;
    QString problems;
};

// Writes each document to a file of its own and checks them all in one run.
Validation validated(const QList<QString>& documents)
{
    QTemporaryDir folder;
    QStringList arguments{validatorScript(), QStringLiteral(TAVRIN_TEST_PEERS)};
    for (int i = 0; i < documents.size(); ++i) {
        // The file closes at the end of each pass, which flushes the text to disk before node
        // starts reading.
        QFile file(folder.filePath(QStringLiteral("document%1.graphql").arg(i)));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(documents[i].toUtf8());
        arguments.append(file.fileName());
    }
    QProcess node;
    node.start(QStandardPaths::findExecutable(QStringLiteral("node")), arguments);
    node.waitForFinished(120000);
    return {node.exitStatus() == QProcess::NormalExit ? node.exitCode() : -1,
            QString::fromUtf8(node.readAllStandardError())};
}

class GitHubSchema : public testing::Test {
protected:
    void SetUp() override
    {
        // Missing tools skip the test, but a missing script fails it.
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            GTEST_SKIP() << "node is not installed";
        if (!QFile::exists(QStringLiteral(TAVRIN_TEST_PEERS) +
                           QStringLiteral("/@octokit/graphql-schema/schema.graphql")))
            GTEST_SKIP() << "@octokit/graphql-schema is not installed in " << TAVRIN_TEST_PEERS;
        ASSERT_TRUE(QFile::exists(validatorScript())) << validatorScript().toStdString();
    }
};

TEST_F(GitHubSchema, AcceptsEveryDocumentTheClientSends)
{
    const Validation validation = validated(GitHubDocuments::everyKind());
    EXPECT_EQ(validation.exitCode, 0) << validation.problems.toStdString();
}

// Shows that a pass in the other test means something: one misspelled field and one unknown enum
// value must be reported.
TEST_F(GitHubSchema, RefusesAFieldOrAValueGitHubDoesNotHave)
{
    QString typo = GitHubDocuments::branches({QStringLiteral("acme"), QStringLiteral("shop")});
    typo.replace(QStringLiteral("messageHeadline"), QStringLiteral("messageHeadlin"));
    QString method = GitHubDocuments::mergePullRequest(QStringLiteral("PR1"), QStringLiteral("abc"), MergeMethod::merge,
                                                       std::nullopt);
    // The newline limits the replacement to the value at the end of its line.
    method.replace(QStringLiteral("MERGE\n"), QStringLiteral("FAST_FORWARD\n"));
    const Validation validation = validated({typo, method});
    EXPECT_EQ(validation.exitCode, 1);
    // Both problems must appear, so the script has to go on after the first bad document.
    EXPECT_TRUE(validation.problems.contains(QStringLiteral("messageHeadlin"))) << validation.problems.toStdString();
    EXPECT_TRUE(validation.problems.contains(QStringLiteral("FAST_FORWARD"))) << validation.problems.toStdString();
}

} // namespace
