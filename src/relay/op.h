#pragma once

#include <QString>

#include <optional>

namespace MacLink {

// The operations of the phone link; the raw value of each is its name,
// letter for letter, and is what the wire, the seal context, the signature
// base and log lines carry.
enum class Op {
    checkouts,
    tree,
    read,
    save,
    fileAction,
    startSession,
    sessionEvents,
    sendMessage,
    answer,
    interrupt,
    endSession,
    sessions,
    history,
    previews,
    startServer,
    stopServer,
    openConversation,
    pullRequest,
    search,
    handToAgent,
    pair,
    pairReveal,
    macKey,
};

QString rawValue(Op op);
// None for any text that is not exactly a raw value (letter case counts).
std::optional<Op> opFromRawValue(const QString& text);

} // namespace MacLink
