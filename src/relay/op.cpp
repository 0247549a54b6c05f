#include "relay/op.h"

#include "relay/case_names.h"

#include <array>

namespace MacLink {

namespace {

constexpr std::array<const char*, 23> opNames{
    "checkouts",  "tree",        "read",       "save",          "fileAction",       "startSession",
    "sessionEvents", "sendMessage", "answer",  "interrupt",     "endSession",       "sessions",
    "history",    "previews",    "startServer", "stopServer",   "openConversation", "pullRequest",
    "search",     "handToAgent", "pair",       "pairReveal",    "macKey",
};
static_assert(opNames.size() == std::size_t(Op::macKey) + 1);

} // namespace

QString rawValue(Op op)
{
    return QString::fromLatin1(opNames[std::size_t(op)]);
}

std::optional<Op> opFromRawValue(const QString& text)
{
    return caseNamed<Op>(opNames, text);
}

} // namespace MacLink
