/*
 * Switches the bottom of a chat between the composer and a card for the first request the desk
 * reports. Change signals from the desk and the sessions all end in follow(), which reads the desk
 * afresh, so nothing has to travel with the signals. Answers go from the cards' signals to the
 * desk; the view itself only remembers which request its card stands for.
 */
#include "agents/chat_desk_view.h"

#include "agents/approval_card.h"
#include "agents/chat_composer.h"
#include "agents/chat_desk.h"
#include "agents/headless_sessions.h"
#include "agents/question_card.h"
#include "ui/styled_label.h"

#include <QApplication>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ChatDeskView::ChatDeskView(ChatDesk& desk, HeadlessSessions& chats, QWidget* parent)
    : KitWidget(parent), m_desk(desk),
      m_problem(new StyledLabel(QString(), GSFont::small, StyledLabel::role(&Palette::danger))),
      m_composer(new ChatComposer(desk)), m_column(new QVBoxLayout(this))
{
    setObjectName(u"chatDesk"_s);
    m_problem->setWrapping(3);
    m_problem->setContentsMargins(14, 6, 14, 0);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(m_problem);
    m_column->addWidget(m_composer);
    connect(&desk, &ChatDesk::changed, this, &ChatDeskView::follow);
    connect(&chats, &HeadlessSessions::recorded, this, &ChatDeskView::follow);
    connect(&chats, &HeadlessSessions::changed, this, &ChatDeskView::follow);
    // The desk may already hold a request or a failure when the view is built, and no signal would
    // tell of it.
    follow();
}

QString ChatDeskView::problemText() const
{
    return m_problem->isVisible() ? m_problem->text() : QString();
}

void ChatDeskView::follow()
{
    m_problem->setText(m_desk.problem().value_or(QString()));
    m_problem->setVisible(m_desk.problem().has_value());

    const std::optional<AgentEvent> ask = m_desk.firstAsk();
    const std::optional<QString> cardFor = ask ? ask->request : std::nullopt;
    // The same request keeps its card through any number of change signals, so what the user has
    // begun in it is not lost.
    if (ask && cardFor == m_cardFor) {
        if (m_approval) {
            // The box's signals are held back so that a value read from the desk does not return
            // to it as a new choice.
            m_approval->allowHere().blockSignals(true);
            m_approval->allowHere().setChecked(m_desk.allowedHere());
            m_approval->allowHere().blockSignals(false);
        }
        return;
    }
    m_cardFor = cardFor;
    // Deleting a card clears its QPointer, so the focus code below can tell which card was built
    // by which pointer is set.
    delete m_approval.data();
    delete m_question.data();
    m_composer->setVisible(!ask);
    if (!ask)
        return;
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    if (ask->questions) {
        m_question = new QuestionCard(*ask->questions);
        // The handlers copy the ask, because the local one ends with this call while the card can
        // reply much later.
        connect(m_question, &QuestionCard::replied, this,
                [this, ask = *ask](const std::optional<QMap<QString, QString>>& answers) {
                    m_desk.answerQuestion(ask, answers);
                });
        m_column->addWidget(m_question, 1);
    } else {
        m_approval = new ApprovalCard(*ask, m_desk.otherAsks(), m_desk.repositoryName(), m_desk.allowedHere());
        connect(m_approval, &ApprovalCard::answered, this, [this, ask = *ask](bool allow) {
            m_desk.answerApproval(ask, allow);
        });
        connect(m_approval, &ApprovalCard::allowHereChanged, this,
                [this](bool allowed) { m_desk.setAllowedHere(allowed); });
        m_column->addWidget(m_approval);
    }
    // The keyboard goes on to the card that took the composer's place.
    if (hadFocus) {
        if (m_approval)
            m_approval->setFocus(Qt::OtherFocusReason);
        else if (m_question)
            m_question->setFocus(Qt::OtherFocusReason);
    }
}
