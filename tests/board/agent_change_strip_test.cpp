/*
 * Drives the strip that names the latest change an agent made and offers to undo it together with
 * the rest of its burst. Changes go into an AgentChanges log with a hand-moved clock; the strip
 * follows that log, and clicks on its buttons act back on it. Each revert writes its summary to a
 * list, which shows both which changes were undone and in what order.
 */
#include "project/project_screen_fixture.h"

#include "agentapi/agent_changes.h"
#include "board/agent_change_strip.h"
#include "ui/kit_button.h"

#include <QTest>

namespace {

// A log whose clock the test moves, with each change's revert counted in order.
class AgentChangeStripTest : public ProjectScreenTest {
public:
    void record(const QString& client, const QString& summary, qint64 afterSeconds, bool revertible = true)
    {
        // The clock moves before the change is logged, so afterSeconds is the gap to the previous
        // record, not an offset from the start.
        now = now.addSecs(afterSeconds);
        changes.record(client, summary,
                       revertible ? AgentChanges::Revert([this, summary]() -> std::optional<QString> {
                           // Returning no text lets the undo carry on to the next change of the
                           // burst.
                           reverted.append(summary);
                           return std::nullopt;
                       })
                                  : AgentChanges::Revert());
    }

    QDateTime now = QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC);
    // The log asks for the time through this lambda, so moving now is enough to age its changes.
    AgentChanges changes{[this] { return now; }, std::chrono::hours(1)};
    QStringList reverted;
};

TEST_F(AgentChangeStripTest, ABurstOfOneClientIsUndoneNewestFirstAndTheStripHides)
{
    AgentChangeStrip strip(changes, &host);
    host.show();
    EXPECT_FALSE(strip.isVisibleTo(&host)) << "no change shown";

    record(QStringLiteral("other-agent"), QStringLiteral("earlier"), 0);
    record(QStringLiteral("claude-code"), QStringLiteral("made A"), 1);
    record(QStringLiteral("claude-code"), QStringLiteral("made B"), 10);
    // The three changes stand at 1, 11 and 21 seconds. A gap of exactly ten still joins, and the
    // limit holds between neighbours, so the first and last may be 20 seconds apart.
    record(QStringLiteral("claude-code"), QStringLiteral("made C"), 10);
    EXPECT_TRUE(strip.isVisibleTo(&host));
    EXPECT_TRUE(strip.lineText().endsWith(QStringLiteral(" made C"))) << strip.lineText().toStdString();
    // The line names the newest change, so this counts the other two, while the button's texts
    // count all three.
    EXPECT_EQ(strip.moreText(), QStringLiteral("and 2 more"));
    EXPECT_EQ(strip.undoButton()->toolTip(), QStringLiteral("Undo all 3"));
    EXPECT_EQ(strip.undoButton()->accessibleName(), QStringLiteral("Undo all 3 changes"));

    QTest::mouseClick(strip.undoButton(), Qt::LeftButton);
    EXPECT_EQ(reverted, (QStringList{"made C", "made B", "made A"}));
    EXPECT_FALSE(strip.isVisibleTo(&host));
}

TEST_F(AgentChangeStripTest, AGapOverTenSecondsOrAnotherClientEndsTheBurstAndUndoneOnesAreSkipped)
{
    const struct {
        const char* name;
        std::function<void(AgentChangeStripTest&)> make;
        const char* more;
        const char* tooltip;
    } cases[] = {
        {"eleven seconds apart",
         [](AgentChangeStripTest& t) {
             t.record(QStringLiteral("codex"), QStringLiteral("first"), 0);
             t.record(QStringLiteral("codex"), QStringLiteral("second"), 11);
         },
         "", "Undo"},
        {"another agent between",
         [](AgentChangeStripTest& t) {
             // First and second are only two seconds apart; the other client's change between them
             // is what ends the burst.
             t.record(QStringLiteral("codex"), QStringLiteral("first"), 0);
             t.record(QStringLiteral("claude-code"), QStringLiteral("theirs"), 1);
             t.record(QStringLiteral("codex"), QStringLiteral("second"), 1);
         },
         "", "Undo"},
        {"an undone change walked through",
         [](AgentChangeStripTest& t) {
             // The changes stand at 0, 6 and 12 seconds. First and second are over ten apart, but
             // the undone one bridges the gap without being counted, leaving two to undo.
             t.record(QStringLiteral("codex"), QStringLiteral("first"), 0);
             t.record(QStringLiteral("codex"), QStringLiteral("undone"), 6);
             (void)t.changes.undo(t.changes.changes().last().id);
             t.record(QStringLiteral("codex"), QStringLiteral("second"), 6);
         },
         "and 1 more", "Undo all 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A minute after the last case, so nothing of it joins this burst.
        now = now.addSecs(60);
        c.make(*this);
        // Made after the changes, so the strip has to take up what the log already shows.
        AgentChangeStrip strip(changes, &host);
        EXPECT_TRUE(strip.lineText().endsWith(QStringLiteral(" second"))) << strip.lineText().toStdString();
        EXPECT_EQ(strip.moreText(), QString::fromLatin1(c.more));
        EXPECT_EQ(strip.undoButton()->toolTip(), QString::fromLatin1(c.tooltip));
        // The log is shared by the cases, so each leaves it with no change shown.
        changes.show(std::nullopt);
    }
}

TEST_F(AgentChangeStripTest, ChangesWithoutARevertOfferNoUndoAndDismissHides)
{
    AgentChangeStrip strip(changes, &host);
    host.show();
    record(QStringLiteral("codex"), QStringLiteral("renamed"), 0, false);
    EXPECT_TRUE(strip.isVisibleTo(&host));
    EXPECT_FALSE(strip.undoButton()->isVisibleTo(&host));
    QTest::mouseClick(strip.dismissButton(), Qt::LeftButton);
    EXPECT_FALSE(strip.isVisibleTo(&host));
    // Dismissing clears the shown change in the log itself, not just the widget.
    EXPECT_EQ(changes.shownID(), std::nullopt);
}

} // namespace
