#pragma once

#include "ui/kit_widget.h"

#include <QPointer>

#include <optional>

class ApprovalCard;
class ChatComposer;
class ChatDesk;
class HeadlessSessions;
class QuestionCard;
class StyledLabel;
class QVBoxLayout;

// The bottom of the chat of one checkout: the card of the first request the
// agent waits on (its questions, or a tool to allow) while there is one,
// else the composer, with the last failure above them. A card lasts as long
// as its request: the next request gets a new one, nothing picked.
class ChatDeskView : public KitWidget {
    Q_OBJECT

public:
    ChatDeskView(ChatDesk& desk, HeadlessSessions& chats, QWidget* parent = nullptr);

    ChatComposer& composer() const { return *m_composer; }
    ApprovalCard* approvalCard() const { return m_approval; }
    QuestionCard* questionCard() const { return m_question; }
    // The failure shown, empty when none.
    QString problemText() const;

private:
    void follow();

    ChatDesk& m_desk;
    StyledLabel* m_problem;
    ChatComposer* m_composer;
    QPointer<ApprovalCard> m_approval;
    QPointer<QuestionCard> m_question;
    // The request whose card is shown.
    std::optional<QString> m_cardFor;
    QVBoxLayout* m_column;
};
