#include "model/branch_prefix.h"
#include "model/merge_method.h"
#include "model/next_kind.h"
#include "model/priority.h"
#include "model/provider.h"
#include "model/stage.h"
#include "model/task_column.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

template <RawTextEnum E> QStringList listedRawTexts()
{
    QStringList texts;
    for (E value : allCases<E>())
        texts.append(rawText(value));
    return texts;
}

template <RawTextEnum E> void expectEveryListedCaseReadsBack()
{
    for (E value : allCases<E>())
        EXPECT_EQ(fromRawText<E>(rawText(value)), value) << rawText(value).toStdString();
}

TEST(Enumerations, ListTheirRawTextsInDeclarationOrder)
{
    EXPECT_EQ(listedRawTexts<Stage>(), QStringList({"idea", "planning", "building", "ongoing", "done"}));
    EXPECT_EQ(listedRawTexts<TaskColumn>(), QStringList({"todo", "doing", "review", "done"}));
    EXPECT_EQ(listedRawTexts<Priority>(), QStringList({"high", "medium", "low"}));
    EXPECT_EQ(listedRawTexts<NextKind>(), QStringList({"do", "decide", "dated", "blocked", "review", "upgrade"}));
    EXPECT_EQ(listedRawTexts<MergeMethod>(), QStringList({"squash", "merge", "rebase"}));
    EXPECT_EQ(listedRawTexts<Provider>(), QStringList({"github", "gitlab"}));
    EXPECT_EQ(listedRawTexts<BranchPrefix>(), QStringList({"none", "feature", "fix", "hotfix", "chore"}));
}

TEST(Enumerations, ReadEveryCaseBackFromItsRawText)
{
    expectEveryListedCaseReadsBack<Stage>();
    expectEveryListedCaseReadsBack<TaskColumn>();
    expectEveryListedCaseReadsBack<Priority>();
    expectEveryListedCaseReadsBack<NextKind>();
    expectEveryListedCaseReadsBack<MergeMethod>();
    expectEveryListedCaseReadsBack<Provider>();
    expectEveryListedCaseReadsBack<BranchPrefix>();
}

TEST(Enumerations, ReadOnlyTheExactRawText)
{
    for (const char* text : {"Backlog", "TODO", " todo", "todo ", "", "to do"})
        EXPECT_EQ(fromRawText<TaskColumn>(QString::fromUtf8(text)), std::nullopt) << text;
    EXPECT_EQ(fromRawText<NextKind>(u"do"), NextKind::doIt);
    EXPECT_EQ(fromRawText<NextKind>(u"doIt"), std::nullopt);
    EXPECT_EQ(fromRawText<Stage>(u"Idea"), std::nullopt);
}

TEST(TaskColumn, BacklogStillReadsButIsNotListed)
{
    EXPECT_EQ(fromRawText<TaskColumn>(u"backlog"), TaskColumn::backlog);
    EXPECT_EQ(rawText(TaskColumn::backlog), QStringLiteral("backlog"));
    EXPECT_EQ(listedTaskColumn(u"backlog"), std::nullopt);
    EXPECT_EQ(listedTaskColumn(u"todo"), TaskColumn::todo);
    EXPECT_EQ(listedTaskColumn(u"done"), TaskColumn::done);
    EXPECT_EQ(listedTaskColumn(u"Todo"), std::nullopt);
    EXPECT_EQ(listedTaskColumn(u""), std::nullopt);
}

struct NextKindCase {
    NextKind kind;
    const char* label;
    const char* glyph;
    bool waiting;
};

class NextKindTexts : public testing::TestWithParam<NextKindCase> {};

TEST_P(NextKindTexts, GiveLabelGlyphAndWaiting)
{
    const NextKindCase& c = GetParam();
    EXPECT_EQ(label(c.kind), QString::fromUtf8(c.label));
    EXPECT_EQ(glyph(c.kind), QString::fromUtf8(c.glyph));
    EXPECT_EQ(isWaiting(c.kind), c.waiting);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NextKindTexts,
                         testing::Values(NextKindCase{NextKind::doIt, "Do", "\u25B8", false},
                                         NextKindCase{NextKind::decide, "Decide", "?", true},
                                         NextKindCase{NextKind::dated, "Dated", "!", true},
                                         NextKindCase{NextKind::blocked, "Blocked", "\u23F8", true},
                                         NextKindCase{NextKind::review, "Waiting to be read", "\u2261", false},
                                         NextKindCase{NextKind::upgrade, "Ready to upgrade", "\u2191", false}));

TEST(Provider, WritesChangeNumbersWithItsMark)
{
    EXPECT_EQ(changeNumberText(Provider::gitlab, 7), QStringLiteral("!7"));
    EXPECT_EQ(changeNumberText(Provider::github, 1234), QStringLiteral("#1234"));
    EXPECT_EQ(changeNumberText(Provider::github, -3), QStringLiteral("#-3"));
}

TEST(BranchPrefix, GivesPrefixAndLabel)
{
    const QList<std::tuple<BranchPrefix, QString, QString>> table = {
        {BranchPrefix::none, "", "NONE"},          {BranchPrefix::feature, "feature/", "FEATURE/"},
        {BranchPrefix::fix, "fix/", "FIX/"},       {BranchPrefix::hotfix, "hotfix/", "HOTFIX/"},
        {BranchPrefix::chore, "chore/", "CHORE/"},
    };
    for (const auto& [branchPrefix, expectedPrefix, expectedLabel] : table) {
        EXPECT_EQ(prefix(branchPrefix), expectedPrefix);
        EXPECT_EQ(label(branchPrefix), expectedLabel);
    }
}

struct BranchNameCase {
    const char* name;
    BranchPrefix prefix;
    std::optional<QString> issueRef;
    QString title;
    QString expected;
};

class BranchName : public testing::TestWithParam<BranchNameCase> {};

TEST_P(BranchName, IsThePrefixAndASlugOfIssueAndTitle)
{
    const BranchNameCase& c = GetParam();
    EXPECT_EQ(branchName(c.prefix, c.issueRef, c.title), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tasks, BranchName,
    testing::Values(BranchNameCase{"Feature", BranchPrefix::feature, "#42", "Fix login on Safari",
                                   "feature/42-fix-login-on-safari"},
                    BranchNameCase{"NoPrefix", BranchPrefix::none, "#42", "Fix login on Safari",
                                   "42-fix-login-on-safari"},
                    BranchNameCase{"GitLabIssue", BranchPrefix::fix, "!7", "Ship it", "fix/7-ship-it"},
                    BranchNameCase{"MarksOnBothEnds", BranchPrefix::none, "#!12!#", "Ship it", "12-ship-it"},
                    BranchNameCase{"MarksInsideStay", BranchPrefix::none, "a#b", "Ship it", "a-b-ship-it"},
                    BranchNameCase{"BareMark", BranchPrefix::chore, "#", "Ship it", "chore/ship-it"},
                    BranchNameCase{"EmptyIssueRef", BranchPrefix::chore, "", "Ship it", "chore/ship-it"},
                    BranchNameCase{"OnlyPunctuation", BranchPrefix::feature, std::nullopt, "???", ""},
                    BranchNameCase{"OnlyMarks", BranchPrefix::feature, "#", "!!", ""}),
    CaseName());

} // namespace
