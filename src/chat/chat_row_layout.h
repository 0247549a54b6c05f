#pragma once

#include "chat/chat_picture.h"
#include "chat/chat_row.h"
#include "ui/look.h"

#include <QString>

// How a chat row is drawn at a width: the agent's reply as markdown blocks,
// the user's message in a bubble on the right, a tool call as a compact line
// of at most two lines that opens onto its output, a notice as a small line
// in the danger colour.
namespace ChatRowLayout {

enum class Output { closed, open };

// Tool output is cut to this many characters before it is set.
inline constexpr qsizetype outputLimit = 6000;
// A reply, message or notice longer than this shows its start and says how
// much is left out: an agent can write tens of megabytes on one line, and
// laying that out would hold the interface for minutes.
inline constexpr qsizetype textLimit = 100'000;

ChatPicture layout(const ChatRow& row, Output output, const Look& look, double width);

// The glyph of a tool row's icon.
QString toolIcon(const ChatRow& row);
// The output text a tool row shows: cut at `outputLimit` with a line "…".
QString outputText(const QString& output);
// The text a reply, message or notice shows.
QString shownText(const QString& text);
// Whether pressing a tool row's header opens or closes anything.
bool opens(const ChatRow& row);

} // namespace ChatRowLayout
