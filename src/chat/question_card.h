#pragma once

#include "agents/question_answers.h"
#include "ui/kit_widget.h"

#include <QList>

class AccentButton;
class OutlineButton;
class QuestionOption;
class RoundedField;

// The agent's questions in place of the composer: each with its choices and
// a field for an answer of the user's own, then "Skip" and "Answer". The
// card only gathers the answers and hands them on; it stays as it is until
// the chat moves on. As tall as its questions when there is room, scrolling
// when there is not.
class QuestionCard : public KitWidget {
    Q_OBJECT

public:
    explicit QuestionCard(QList<AgentQuestion> questions, QWidget* parent = nullptr);

    const QuestionAnswers& answers() const { return m_answers; }
    // The rows of one question's choices, and its own answer's field.
    QList<QuestionOption*> options(int question) const { return m_options.value(question); }
    RoundedField* ownAnswer(int question) const { return m_fields.value(question); }
    OutlineButton& skipButton() const { return *m_skip; }
    AccentButton& answerButton() const { return *m_answer; }

    // Hands on the answers when every question has one.
    void submit();

Q_SIGNALS:
    // The answers by question, or nothing when the user skipped.
    void replied(const std::optional<QMap<QString, QString>>& answers);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* questionBlock(int index);
    void toggle(int question, QuestionOption* option);
    // Shows the picks of every question and whether the card can be answered.
    void showState();

    QuestionAnswers m_answers;
    QList<QList<QuestionOption*>> m_options;
    QList<RoundedField*> m_fields;
    OutlineButton* m_skip;
    AccentButton* m_answer;
};
