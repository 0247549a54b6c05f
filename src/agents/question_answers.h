#pragma once

#include "agents/agent_event.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// What the user picked and typed on the card of the agent's questions, and
// the answers made of it. Questions are told apart by their text, options by
// their label: two questions with one text share their picks and their typed
// answer, as two options with one label are picked together.
class QuestionAnswers {
public:
    using Answers = QMap<QString, QString>;

    explicit QuestionAnswers(QList<AgentQuestion> questions) : m_questions(std::move(questions)) {}

    const QList<AgentQuestion>& questions() const { return m_questions; }
    bool isPicked(const AgentQuestion& question, const QString& label) const;
    QString typed(const AgentQuestion& question) const { return m_typed.value(question.question); }
    void setTyped(const AgentQuestion& question, const QString& text) { m_typed.insert(question.question, text); }

    // Picks the option, or unpicks it. A lone question of one choice is
    // answered by its pick at once: the answer to send then.
    std::optional<Answers> toggle(const AgentQuestion& question, const QString& label);
    // Per question its picked labels in the options' order and its trimmed
    // typed text, joined by ", "; nothing while a question has no answer.
    std::optional<Answers> answers() const;

    static bool allowsSeveral(const AgentQuestion& question) { return question.multiSelect.value_or(false); }

private:
    QList<AgentQuestion> m_questions;
    QHash<QString, QSet<QString>> m_picked;
    QHash<QString, QString> m_typed;
};
