#include "agents/question_answers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Answers = QuestionAnswers::Answers;

AgentQuestion askedQuestion(const QString& text, const QStringList& labels, std::optional<bool> several = std::nullopt)
{
    AgentQuestion question{.question = text, .multiSelect = several};
    for (const QString& label : labels)
        question.options << AgentOption{.label = label};
    return question;
}

// A step on the card: a click on an option of a question, or text typed
// under one.
struct CardStep {
    int question;
    QString option;
    std::optional<QString> typed = std::nullopt;
};

TEST(QuestionAnswersTest, AnswersAreAssembledExactly)
{
    const AgentQuestion single = askedQuestion(u"Which?"_s, {u"A"_s, u"B"_s, u"C"_s});
    const AgentQuestion several = askedQuestion(u"Which ones?"_s, {u"A"_s, u"B"_s, u"C"_s}, true);
    const AgentQuestion other = askedQuestion(u"Where?"_s, {u"Here"_s, u"There"_s});
    struct Case {
        const char* name;
        QList<AgentQuestion> questions;
        QList<CardStep> steps;
        // What a click sent at once, in order.
        QList<Answers> sentAtOnce;
        std::optional<Answers> answers;
    };
    const QList<Case> cases = {
        {"a lone single choice is sent at the click, typed text left out",
         {single},
         {{0, {}, u"later"_s}, {0, u"B"_s}},
         {{{u"Which?"_s, u"B"_s}}},
         Answers{{u"Which?"_s, u"B, later"_s}}},
        {"clicking the picked option unpicks it and sends nothing",
         {single},
         {{0, u"B"_s}, {0, u"B"_s}},
         {{{u"Which?"_s, u"B"_s}}},
         std::nullopt},
        {"another pick of a single choice replaces the first",
         {single, other},
         {{0, u"A"_s}, {0, u"C"_s}, {1, u"Here"_s}},
         {},
         Answers{{u"Which?"_s, u"C"_s}, {u"Where?"_s, u"Here"_s}}},
        {"typed text alone answers, trimmed",
         {single},
         {{0, {}, u"  my own \n"_s}},
         {},
         Answers{{u"Which?"_s, u"my own"_s}}},
        {"several answers keep the options' order, typed text last",
         {several},
         {{0, u"B"_s}, {0, u"A"_s}, {0, {}, u" word "_s}},
         {},
         Answers{{u"Which ones?"_s, u"A, B, word"_s}}},
        {"blanks typed are no answer", {single}, {{0, {}, u"  \n\t"_s}}, {}, std::nullopt},
        {"one question without an answer holds back all", {single, other}, {{0, u"A"_s}}, {}, std::nullopt},
        {"multiSelect false is one choice, not sent at once beside another question",
         {askedQuestion(u"Which?"_s, {u"A"_s, u"B"_s}, false), other},
         {{0, u"A"_s}, {0, u"B"_s}, {1, u"There"_s}},
         {},
         Answers{{u"Which?"_s, u"B"_s}, {u"Where?"_s, u"There"_s}}},
        {"no questions: an empty answer", {}, {}, {}, Answers{}},
        {"two questions of one text share picks and one entry",
         {askedQuestion(u"Same?"_s, {u"Yes"_s, u"No"_s}, true), askedQuestion(u"Same?"_s, {u"Yes"_s, u"No"_s}, true)},
         {{1, u"No"_s}},
         {},
         Answers{{u"Same?"_s, u"No"_s}}},
        {"two options of one label are picked together",
         {askedQuestion(u"Which?"_s, {u"A"_s, u"A"_s, u"B"_s}, true)},
         {{0, u"A"_s}},
         {},
         Answers{{u"Which?"_s, u"A, A"_s}}},
    };
    for (const Case& c : cases) {
        QuestionAnswers card(c.questions);
        QList<Answers> sent;
        for (const CardStep& step : c.steps) {
            const AgentQuestion& question = c.questions.at(step.question);
            if (step.typed)
                card.setTyped(question, *step.typed);
            else if (const auto now = card.toggle(question, step.option))
                sent << *now;
        }
        EXPECT_EQ(sent, c.sentAtOnce) << c.name;
        EXPECT_EQ(card.answers(), c.answers) << c.name;
    }
}

} // namespace
