#include "codeview/agent_chat_bottom.h"

#include "agents/chat_desk.h"
#include "chat/approval_card.h"
#include "chat/chat_bottom.h"
#include "chat/chat_composer.h"
#include "chat/claude_chat_view.h"
#include "chat/question_card.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTimer>

namespace AgentChatBottom {

QWidget* make(const ChatBottom& bottom, ChatDesk& desk, ClaudeChatView& view)
{
    switch (bottom.kind) {
    case ChatBottom::Kind::composer: {
        // The keyboard goes on from the card that stood here to the composer
        // when the chat held it, or nothing does since the last bottom went;
        // a card takes it itself (ClaudeChatView).
        const QWidget* focused = QApplication::focusWidget();
        const bool hadKeyboard = view.isAncestorOf(focused) || (!focused && view.isActiveWindow());
        auto* composer = new ChatComposer(desk);
        QObject::connect(&view, &ClaudeChatView::draftHandedOver, composer,
                         [composer] { composer->field().setFocus(Qt::OtherFocusReason); });
        if (hadKeyboard)
            QTimer::singleShot(0, composer, [composer] { composer->field().setFocus(Qt::OtherFocusReason); });
        return composer;
    }
    case ChatBottom::Kind::question: {
        auto* card = new QuestionCard(bottom.ask->questions.value_or(QList<AgentQuestion>{}));
        QObject::connect(card, &QuestionCard::replied, &desk,
                         [&desk, ask = *bottom.ask](const std::optional<QMap<QString, QString>>& answers) {
                             desk.answerQuestion(ask, answers);
                         });
        return card;
    }
    case ChatBottom::Kind::approval: {
        auto* card = new ApprovalCard(*bottom.ask, bottom.othersWaiting, ChatDesk::repositoryName(desk.checkout()),
                                      desk.allowedHere() ? CommandsAllowed::Commands::runWithoutAsking
                                                         : CommandsAllowed::Commands::ask);
        QObject::connect(card, &ApprovalCard::answered, &desk,
                         [&desk, ask = *bottom.ask](Approval approval) { desk.answerApproval(ask, approval); });
        card->allowHere().setVisible(desk.canAllow());
        QObject::connect(card, &ApprovalCard::allowHereChanged, &desk,
                         [&desk](bool allowed) { desk.setAllowedHere(allowed); });
        return card;
    }
    }
    return nullptr;
}

} // namespace AgentChatBottom
