/*
 * Exercises the small controls the stack screens share: the verdict pill, the blocker sentences,
 * the command block with its copy and terminal buttons, and the agent button. The pill's content
 * and the parsing of repository keys are checked as static calls over tables of cases. The other
 * tests build a widget, send it real mouse clicks or state changes, and read back what it shows or
 * what its callback received.
 */
#include "screenkit/blocker_lines.h"
#include "screenkit/verdict_pill.h"
#include "stack/stack_color.h"
#include "stackview/agent_button.h"
#include "stackview/command_block.h"
#include "stackview/copy_button.h"
#include "support/case_name.h"
#include "support/wait_until.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct PillCase {
    const char* name;
    UpgradeState state;
    qint64 planLength;
    EligibilityPill::Content content;
};

class VerdictPillTest : public testing::TestWithParam<PillCase> {};

TEST_P(VerdictPillTest, ShowsTheVerdictsGlyphWordsAndColour)
{
    const EligibilityPill::Content content = VerdictPill::content(GetParam().state, GetParam().planLength);
    EXPECT_EQ(content, GetParam().content);
}

// The length counts only for a blocked upgrade that has a path, and only from 2 up: 1 and -3 both
// read "blocked", 2 reads "2 steps", and 12345 appears without a digit separator. The clear,
// no-path and unknown cases carry lengths of 5 and 4 to show that these states ignore it.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerdictPillTest,
    testing::Values(
        PillCase{"Clear", UpgradeState::clear, 5, {QChar(0xF00C), u"ready"_s, StackColor::stackGreen}},
        PillCase{
            "BlockedOneStep", UpgradeState::blockedWithPath, 1, {QChar(0xF4D7), u"blocked"_s, StackColor::stackOrange}},
        PillCase{"BlockedNegative",
                 UpgradeState::blockedWithPath,
                 -3,
                 {QChar(0xF4D7), u"blocked"_s, StackColor::stackOrange}},
        PillCase{"BlockedTwoSteps",
                 UpgradeState::blockedWithPath,
                 2,
                 {QChar(0xF4D7), u"2 steps"_s, StackColor::stackOrange}},
        PillCase{"BlockedManySteps",
                 UpgradeState::blockedWithPath,
                 12345,
                 {QChar(0xF4D7), u"12345 steps"_s, StackColor::stackOrange}},
        PillCase{"NoPath", UpgradeState::blockedNoPath, 4, {QChar(0xF05E), u"no path"_s, StackColor::stackRed}},
        PillCase{"Unknown", UpgradeState::unknown, 4, {QChar(0xF059), u"manual check"_s, StackColor::stackMist}}),
    CaseName{});

TEST(BlockerLinesTest, WrapsLongSentencesWholeAndTakesNoRoomWhenEmpty)
{
    // With no blockers the height must be exactly 0, so a layout can keep the widget without
    // leaving a gap.
    EXPECT_EQ(BlockerLines({}, u"react"_s).heightForWidth(300), 0);
    const BlockerLines lines(
        {UpgradeBlocker{u"react-dom"_s, u"18.2.0"_s, u"^18.2.0"_s, {}, {}},
         UpgradeBlocker{
             u"a-package-with-a-long-name"_s, u"1.0.0"_s, u">=1.0.0 <2.0.0 || >=3.0.0 <4.0.0 || >=5.0.0"_s, {}, {}}},
        u"react"_s);
    EXPECT_EQ(lines.sentences().first(), u"react-dom@18.2.0 requires react ^18.2.0"_s);
    // Two widths are compared instead of a fixed height, because line height depends on the font.
    // The long range needs more lines at 120 pixels than at 2000; text cut short instead of
    // wrapped would give equal heights.
    EXPECT_GT(lines.heightForWidth(120), lines.heightForWidth(2000));
}

TEST(CommandBlockTest, FindsTheRemotePathInARepositoryKey)
{
    // What follows the first colon counts as the path, and only if it contains a slash. So
    // "a:b:c/d" loses just "a:", nested groups stay whole, a key without a prefix passes
    // unchanged, and "github:acme" gives nothing.
    const QList<std::pair<QString, std::optional<QString>>> cases{{u"github:acme/web"_s, u"acme/web"_s},
                                                                  {u"acme/web"_s, u"acme/web"_s},
                                                                  {u"gitlab:group/sub/app"_s, u"group/sub/app"_s},
                                                                  {u"a:b:c/d"_s, u"b:c/d"_s},
                                                                  {u"github:acme"_s, std::nullopt},
                                                                  {u"github:"_s, std::nullopt},
                                                                  {u""_s, std::nullopt}};
    for (const auto& [repo, path] : cases)
        EXPECT_EQ(CommandBlock::remotePath(repo), path) << qPrintable(repo);
}

TEST(CommandBlockTest, OffersTheTerminalOnlyWithARepositoryAndAHandler)
{
    QList<std::pair<QString, QString>> asked;
    const auto handler = [&asked](const QString& path, const QString& command) { asked.append({path, command}); };
    // Each block lacks one of the two conditions: this one has a handler but a key without a path,
    // the next has a path but no handler.
    EXPECT_EQ(CommandBlock(u"npm install a"_s, {.repo = u"github:acme"_s, .openInTerminal = handler}).terminalButton(),
              nullptr);
    EXPECT_EQ(CommandBlock(u"npm install a"_s, {.repo = u"github:acme/web"_s}).terminalButton(), nullptr);

    CommandBlock block(u"npm install a\nnpm test"_s, {.repo = u"github:acme/web"_s, .openInTerminal = handler});
    block.show();
    ASSERT_NE(block.terminalButton(), nullptr);
    EXPECT_EQ(block.terminalButton()->accessibleName(), u"Open in a terminal"_s);
    QTest::mouseClick(block.terminalButton(), Qt::LeftButton);
    // One click makes one call, with the "github:" prefix gone and both command lines in a single
    // string. The extra parentheses keep the commas in the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(asked, (QList<std::pair<QString, QString>>{{u"acme/web"_s, u"npm install a\nnpm test"_s}}));
}

TEST(CommandBlockTest, CopiesExactlyItsTextAndShowsTheTickForAMoment)
{
    // The clipboard is shared by the whole application, so a known text goes in first; otherwise a
    // leftover from elsewhere could satisfy the check after the click.
    QGuiApplication::clipboard()->setText(u"before"_s);
    CommandBlock block(u"npm install a\nnpm test"_s, {});
    block.show();
    CopyButton* copy = block.copyButton();
    EXPECT_EQ(copy->toolTip(), u"Copy: npm install a\nnpm test"_s);
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"npm install a\nnpm test"_s);
    EXPECT_TRUE(copy->isCopied());
    EXPECT_EQ(copy->accessibleName(), u"Copied"_s);
    // The copied state ends by itself, so the test waits for it. Five seconds is the upper limit,
    // not the expected duration.
    EXPECT_TRUE(waitUntil([copy] { return !copy->isCopied(); }, std::chrono::seconds(5)));
    EXPECT_EQ(copy->accessibleName(), u"Copy"_s);
}

TEST(CommandBlockTest, CommandCannotBeSelectedUnderAModal)
{
    // Index 0 is a real number to display, not a missing one; the last check looks for its "0"
    // label.
    CommandBlock block(u"npm install a"_s, {.index = 0});
    const QList<QLabel*> labels = block.findChildren<QLabel*>();
    const auto command = std::ranges::find(labels, u"npm install a"_s, &QLabel::text);
    ASSERT_NE(command, labels.end());
    EXPECT_EQ((*command)->textInteractionFlags(), Qt::TextSelectableByMouse);
    // The label found earlier is read again after each switch, so the flags have to change on the
    // same label, and leaving the modal state has to restore selection.
    block.setUnderModal(true);
    EXPECT_EQ((*command)->textInteractionFlags(), Qt::NoTextInteraction);
    block.setUnderModal(false);
    EXPECT_EQ((*command)->textInteractionFlags(), Qt::TextSelectableByMouse);
    EXPECT_TRUE(std::ranges::any_of(labels, [](QLabel* label) { return label->text() == u"0"_s; }));
}

TEST(AgentButtonTest, RunsItsActionOnAClick)
{
    AgentButton button;
    button.show();
    int clicks = 0;
    QObject::connect(&button, &KitButton::clicked, &button, [&clicks] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.accessibleName(), u"Hand to an agent"_s);
}

} // namespace
