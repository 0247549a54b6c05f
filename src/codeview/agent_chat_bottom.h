#pragma once

class ChatDesk;
class ClaudeChatView;
class QWidget;
struct ChatBottom;

// What stands below the agent pane's chat: the card of the first request
// the agent waits on, or the composer, each wired to the checkout's desk.
namespace AgentChatBottom {

QWidget* make(const ChatBottom& bottom, ChatDesk& desk, ClaudeChatView& view);

} // namespace AgentChatBottom
