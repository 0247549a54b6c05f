#include "chat/approval_card.h"
#include "chat/question_card.h"
#include "chat/question_option.h"
#include "ui/accent_button.h"
#include "ui/outline_button.h"
#include "ui/rounded_field.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Replies = QList<std::optional<QMap<QString, QString>>>;

AgentQuestion cardQuestion(const QString& text, const QStringList& labels, std::optional<bool> several = std::nullopt)
{
    AgentQuestion question{.question = text, .header = u"Plan"_s, .multiSelect = several};
    for (const QString& label : labels)
        question.options << AgentOption{.label = label, .description = u"Because "_s + label};
    return question;
}

TEST(QuestionCardTest, ALoneSingleChoiceGoesAtTheClickAndTheKeyboardReachesEverything)
{
    QuestionCard card({cardQuestion(u"Ship it?"_s, {u"Yes"_s, u"No"_s})});
    card.resize(420, 300);
    card.show();
    Replies replies;
    QObject::connect(&card, &QuestionCard::replied, &card,
                     [&replies](const std::optional<QMap<QString, QString>>& answers) { replies << answers; });
    EXPECT_FALSE(card.answerButton().isEnabled());

    // By the keyboard: the first option takes Space.
    card.options(0).at(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card.options(0).at(1), Qt::Key_Space);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies.first(), (QMap<QString, QString>{{u"Ship it?"_s, u"No"_s}}));
    EXPECT_TRUE(card.options(0).at(1)->isPicked()) << "the card stays as it is";
    EXPECT_TRUE(card.answerButton().isEnabled());

    // Clicking the picked option unpicks it and sends nothing.
    QTest::mouseClick(card.options(0).at(1), Qt::LeftButton);
    EXPECT_EQ(replies.size(), 1);
    EXPECT_FALSE(card.answerButton().isEnabled());

    // Typed text alone answers with Return; Skip sends no answers.
    QLineEdit* own = card.ownAnswer(0)->field();
    QTest::keyClicks(own, u"  later "_s);
    QTest::keyClick(own, Qt::Key_Return);
    ASSERT_EQ(replies.size(), 2);
    EXPECT_EQ(replies.last(), (QMap<QString, QString>{{u"Ship it?"_s, u"later"_s}}));
    QTest::mouseClick(&card.skipButton(), Qt::LeftButton);
    ASSERT_EQ(replies.size(), 3);
    EXPECT_EQ(replies.last(), std::nullopt);
}

TEST(QuestionCardTest, SeveralQuestionsWaitForEveryAnswer)
{
    QuestionCard card(
        {cardQuestion(u"Which?"_s, {u"A"_s, u"B"_s, u"C"_s}, true), cardQuestion(u"Where?"_s, {u"Here"_s})});
    card.resize(420, 500);
    card.show();
    Replies replies;
    QObject::connect(&card, &QuestionCard::replied, &card,
                     [&replies](const std::optional<QMap<QString, QString>>& answers) { replies << answers; });
    QTest::mouseClick(card.options(0).at(1), Qt::LeftButton);
    QTest::mouseClick(card.options(0).at(0), Qt::LeftButton);
    QTest::keyClicks(card.ownAnswer(0)->field(), u" word "_s);
    QTest::keyClick(card.ownAnswer(0)->field(), Qt::Key_Return);
    EXPECT_TRUE(replies.isEmpty()) << "the second question has no answer yet";
    EXPECT_FALSE(card.answerButton().isEnabled());
    QTest::mouseClick(card.options(1).at(0), Qt::LeftButton);
    EXPECT_TRUE(replies.isEmpty()) << "only a lone question goes at the click";
    QTest::mouseClick(&card.answerButton(), Qt::LeftButton);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies.first(), (QMap<QString, QString>{{u"Which?"_s, u"A, B, word"_s}, {u"Where?"_s, u"Here"_s}}));
}

TEST(ApprovalCardTest, TitlesCountsAndKeys)
{
    struct Case {
        std::optional<QString> tool;
        QString title;
    };
    for (const Case& c : QList<Case>{
             {u"bash"_s, u"Run this command?"_s}, {u"edit"_s, u"Use edit?"_s}, {std::nullopt, u"Use this tool?"_s}})
        EXPECT_EQ(ApprovalCard::title(c.tool), c.title);

    const AgentEvent ask{.kind = AgentEvent::Kind::ask, .text = u"make"_s, .name = u"bash"_s, .request = u"r"_s};
    ApprovalCard card(ask, 2, u"app"_s, CommandsAllowed::Commands::ask);
    card.resize(480, 200);
    card.show();
    EXPECT_EQ(card.othersShown(), u"+2 more"_s);
    EXPECT_EQ(card.allowHere().text(), u"Don't ask again in app"_s);
    QList<Approval> answers;
    QObject::connect(&card, &ApprovalCard::answered, &card, [&answers](Approval approval) { answers << approval; });
    QList<bool> allowed;
    QObject::connect(&card, &ApprovalCard::allowHereChanged, &card, [&allowed](bool on) { allowed << on; });

    card.allowHere().setFocus(Qt::TabFocusReason);
    QTest::keyClick(&card.allowHere(), Qt::Key_Space);
    QTest::keyClick(&card.allowHere(), Qt::Key_Escape);
    QTest::keyClick(&card.allowHere(), Qt::Key_Return);
    EXPECT_EQ(allowed, QList<bool>{true});
    EXPECT_EQ(answers, (QList<Approval>{Approval::deny, Approval::allow}));

    ApprovalCard last(ask, 0, u"app"_s, CommandsAllowed::Commands::runWithoutAsking);
    EXPECT_EQ(last.othersShown(), QString());
    EXPECT_TRUE(last.allowHere().isChecked());
}

TEST(ApprovalCardTest, TheCommandBoxGrowsToAHundredAndTwentyThenScrolls)
{
    AgentEvent ask{.kind = AgentEvent::Kind::ask, .text = u"make"_s, .name = u"bash"_s, .request = u"r"_s};
    ApprovalCard one(ask, 0, u"app"_s, CommandsAllowed::Commands::ask);
    one.resize(480, 300);
    one.show();
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << u"echo %1"_s.arg(i);
    ask.text = lines.join(u'\n');
    ApprovalCard many(ask, 0, u"app"_s, CommandsAllowed::Commands::ask);
    many.resize(480, 300);
    many.show();
    QCoreApplication::processEvents();
    EXPECT_LT(one.commandBox().height(), 40);
    EXPECT_EQ(many.commandBox().height(), 120);
    EXPECT_EQ(many.commandBox().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

} // namespace
