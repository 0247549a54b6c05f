#pragma once

#include "relay/enum_names.h"

#include <QString>

#include <array>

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

inline constexpr std::array<const char*, 23> opNames{
    "checkouts",     "tree",        "read",        "save",       "fileAction",       "startSession",
    "sessionEvents", "sendMessage", "answer",      "interrupt",  "endSession",       "sessions",
    "history",       "previews",    "startServer", "stopServer", "openConversation", "pullRequest",
    "search",        "handToAgent", "pair",        "pairReveal", "macKey",
};
static_assert(opNames.size() == std::size_t(Op::macKey) + 1);
template <> struct EnumNames<Op> : NamesFromTable<Op, opNames> {};

} // namespace MacLink
