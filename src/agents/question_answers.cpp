/*
 * Keeps picks and typed text by question text and builds the answers from both. A click changes
 * the stored picks first and may already yield the answer to send; otherwise the answers are
 * gathered when asked for.
 */
#include "agents/question_answers.h"

using namespace Qt::StringLiterals;

bool QuestionAnswers::isPicked(const AgentQuestion& question, const QString& label) const
{
    return m_picked.value(question.question).contains(label);
}

std::optional<QuestionAnswers::Answers> QuestionAnswers::toggle(const AgentQuestion& question, const QString& label)
{
    QSet<QString> picked = m_picked.value(question.question);
    const bool wasPicked = picked.contains(label);
    if (allowsSeveral(question)) {
        if (wasPicked)
            picked.remove(label);
        else
            picked.insert(label);
    } else {
        // One choice at most: a new pick replaces the old one, and a click on the picked option
        // clears it.
        picked = wasPicked ? QSet<QString>{} : QSet<QString>{label};
    }
    m_picked.insert(question.question, picked);
    // Typed text does not go with such a click.
    if (m_questions.size() == 1 && !allowsSeveral(question) && !wasPicked)
        return Answers{{question.question, label}};
    return std::nullopt;
}

std::optional<QuestionAnswers::Answers> QuestionAnswers::answers() const
{
    Answers answers;
    for (const AgentQuestion& question : m_questions) {
        QStringList parts;
        // Goes through the options because a QSet has no dependable order.
        for (const AgentOption& option : question.options)
            if (isPicked(question, option.label))
                parts << option.label;
        if (const QString typed = m_typed.value(question.question).trimmed(); !typed.isEmpty())
            parts << typed;
        // One unanswered question holds back the answers to the others too.
        if (parts.isEmpty())
            return std::nullopt;
        answers.insert(question.question, parts.join(u", "_s));
    }
    return answers;
}
