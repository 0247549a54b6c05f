/*
 * Feeds one table of replies, titles, issue numbers and prefixes to BranchNaming::fromReply and
 * compares the branch name it returns. A usable reply wins, otherwise the title supplies the
 * words, and the issue number and prefix are put in front of whichever was chosen.
 */
#include "agents/branch_naming.h"

#include <gtest/gtest.h>

namespace {

TEST(BranchNamingTest, AReplyOfTwoToSixWordsNamesTheBranchElseTheTitleDoes)
{
    struct Case {
        const char* name;
        // No value stands for an agent that gave no reply, so the title has to supply the name.
        std::optional<QString> reply;
        QString title;
        std::optional<QString> issue;
        BranchPrefix prefix;
        QString branch;
    };
    // Falling back drops little words and stops after five: "Fire the kiln slowly for the big show
    // tonight" loses "the", "for" and "the", and "tonight" would be the sixth. The long reply has
    // three words but 16 * 3 + 2 = 50 characters, so its length alone rules it out.
    const QList<Case> cases{
        {"a chatty reply ends with the name", QStringLiteral("Sure!\n\nHere it is:\n  `fix-login-timeout`  \n"),
         QStringLiteral("Anything"), std::nullopt, BranchPrefix::none, QStringLiteral("fix-login-timeout")},
        {"issue and prefix", QStringLiteral("fix-login"), QStringLiteral("Anything"), QStringLiteral("#42"),
         BranchPrefix::feature, QStringLiteral("feature/42-fix-login")},
        {"issue without prefix", QStringLiteral("fix-login"), QStringLiteral("Anything"), QStringLiteral("!42#"),
         BranchPrefix::none, QStringLiteral("42-fix-login")},
        {"one word falls back", QStringLiteral("login"), QStringLiteral("Add a way to export the data"), std::nullopt,
         BranchPrefix::none, QStringLiteral("add-way-export-data")},
        {"seven words fall back", QStringLiteral("one-two-three-four-five-six-seven"),
         QStringLiteral("Add a way to export the data"), std::nullopt, BranchPrefix::fix,
         QStringLiteral("fix/add-way-export-data")},
        {"over 48 characters falls back", QStringLiteral("abcdefghijklmnop-abcdefghijklmnop-abcdefghijklmnop"),
         QStringLiteral("Glaze"), std::nullopt, BranchPrefix::none, QStringLiteral("glaze")},
        {"no reply", std::nullopt, QStringLiteral("Fire the kiln slowly for the big show tonight"), std::nullopt,
         BranchPrefix::chore, QStringLiteral("chore/fire-kiln-slowly-big-show")},
        {"only little words are kept", std::nullopt, QStringLiteral("To the"), std::nullopt, BranchPrefix::none,
         QStringLiteral("to-the")},
        {"quotes around the name", QStringLiteral("\"Fix Login\""), QStringLiteral("x"), std::nullopt,
         BranchPrefix::none, QStringLiteral("fix-login")},
        {"nothing at all stays empty, without prefix", std::nullopt, QString(), std::nullopt, BranchPrefix::feature,
         QString()},
    };
    for (const Case& test : cases) {
        // Names the row in a failure, since the rows share one EXPECT_EQ.
        SCOPED_TRACE(test.name);
        EXPECT_EQ(BranchNaming::fromReply(test.reply, test.title, test.issue, test.prefix), test.branch);
    }
}

} // namespace
