/*
 * Checks how a stream of agent events folds into the rows of a chat. A table of event lists is
 * folded in one go with ChatRows::of() and compared with the expected rows; a second test feeds
 * events one at a time and checks which row each one reports as appended or changed. Events are
 * tied to rows by tool id, and answers by the request id that an earlier ask brought in. The last
 * test looks for the first reply after the row the user has seen.
 */
#include "chat/chat_row.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Kind = AgentEvent::Kind;

AgentEvent chatEvent(qint64 seq, Kind kind, std::optional<QString> text = std::nullopt)
{
    return AgentEvent{.kind = kind, .seq = seq, .text = std::move(text)};
}

// Text and name are the same in every event made here and match toolRow(), so a tool call and an
// ask with one id differ only in kind, number and request.
AgentEvent toolEvent(qint64 seq, Kind kind, std::optional<QString> id, std::optional<QString> request = std::nullopt)
{
    return AgentEvent{.kind = kind,
                      .seq = seq,
                      .text = u"npm test"_s,
                      .id = std::move(id),
                      .name = u"bash"_s,
                      .request = std::move(request)};
}

// An answer carries no tool id, only the request, so its row can be found only through the ask
// that named the request before.
AgentEvent answeredEvent(qint64 seq, const QString& request, std::optional<Approval> approval)
{
    return AgentEvent{.kind = Kind::answered, .seq = seq, .request = request, .approval = approval};
}

AgentEvent resultEvent(qint64 seq, std::optional<QString> id, std::optional<QString> text, std::optional<bool> failed)
{
    return AgentEvent{.kind = Kind::result, .seq = seq, .text = std::move(text), .id = std::move(id), .failed = failed};
}

ChatRow toolRow(const QString& id)
{
    return ChatRow{.id = id, .kind = ChatRow::Kind::tool, .text = u"npm test"_s, .tool = u"bash"_s};
}

ChatRow deniedRow(const QString& id)
{
    ChatRow row = toolRow(id);
    row.denied = true;
    return row;
}

// Works on its own copy of the row, so a case can wrap toolRow() in place. An output of nullopt
// together with failed is a valid mix: a result that failed without saying anything.
ChatRow withOutput(ChatRow row, std::optional<QString> output, bool failed)
{
    row.output = std::move(output);
    row.failed = failed;
    return row;
}

struct RowsCase {
    const char* name;
    QList<AgentEvent> events;
    QList<ChatRow> rows;
};

// In the first case the call makes row t1, the ask ties r1 to that row without adding one, and the
// denial of r1 marks it. In the third, r points to a and then to b, so the denial reaches only b.
const RowsCase rowsCases[] = {
    {"a permission request repeating its tool call adds no row, and its refusal marks the call denied",
     {toolEvent(1, Kind::tool, u"t1"_s), toolEvent(2, Kind::ask, u"t1"_s, u"r1"_s),
      answeredEvent(3, u"r1"_s, Approval::deny)},
     {deniedRow(u"t1"_s)}},
    {"a result for no tool row and a status change add nothing",
     {resultEvent(1, u"nobody"_s, u"out"_s, false), AgentEvent{.kind = Kind::status, .seq = 2},
      resultEvent(3, std::nullopt, u"out"_s, false)},
     {}},
    {"of two asks with one request the second holds it",
     {toolEvent(1, Kind::ask, u"a"_s, u"r"_s), toolEvent(2, Kind::ask, u"b"_s, u"r"_s),
      answeredEvent(3, u"r"_s, Approval::deny)},
     {toolRow(u"a"_s), deniedRow(u"b"_s)}},
    {"an allowed request, or one whose answer says nothing, changes nothing",
     {toolEvent(1, Kind::ask, u"a"_s, u"r"_s), answeredEvent(2, u"r"_s, Approval::allow),
      answeredEvent(3, u"r"_s, std::nullopt)},
     {toolRow(u"a"_s)}},
    {"a reply, a message and a note without text keep their numbers as ids and empty texts",
     {chatEvent(4, Kind::claude), chatEvent(5, Kind::you, u"hi"_s), chatEvent(6, Kind::note, u"Stopped."_s)},
     {ChatRow{.id = u"4"_s, .kind = ChatRow::Kind::claude},
      ChatRow{.id = u"5"_s, .kind = ChatRow::Kind::you, .text = u"hi"_s},
      ChatRow{.id = u"6"_s, .kind = ChatRow::Kind::note, .text = u"Stopped."_s}}},
    {"a tool call without an id is named by its number", {toolEvent(7, Kind::tool, std::nullopt)}, {toolRow(u"7"_s)}},
    {"results fill the output and say whether it failed; one without text leaves no output",
     {toolEvent(1, Kind::tool, u"a"_s), toolEvent(2, Kind::tool, u"b"_s), resultEvent(3, u"a"_s, u"ok"_s, std::nullopt),
      resultEvent(4, u"b"_s, std::nullopt, true)},
     {withOutput(toolRow(u"a"_s), u"ok"_s, false), withOutput(toolRow(u"b"_s), std::nullopt, true)}},
};

} // namespace

TEST(ChatRowsTest, EventsMakeRows)
{
    for (const RowsCase& c : rowsCases)
        EXPECT_EQ(ChatRows::of(c.events), c.rows) << c.name;
}

TEST(ChatRowsTest, AddingEventsOneByOneSaysWhatChanged)
{
    ChatRows rows;
    EXPECT_EQ(rows.add(toolEvent(1, Kind::tool, u"a"_s)).appendedFrom, 0);
    const ChatRows::Change repeated = rows.add(toolEvent(2, Kind::ask, u"a"_s, u"r"_s));
    // On an optional this asks whether a value is set, not whether it is zero: an index of 0 would
    // count as a change. The repeated ask must leave both fields empty.
    EXPECT_FALSE(repeated.appendedFrom);
    EXPECT_FALSE(repeated.changed);
    // The reply lands at index 1 because the ask in between added no row.
    EXPECT_EQ(rows.add(chatEvent(3, Kind::claude, u"x"_s)).appendedFrom, 1);
    // The row is found through r and is no longer the last one, so the reported index must be that
    // of the changed row, not of the end.
    EXPECT_EQ(rows.add(answeredEvent(4, u"r"_s, Approval::deny)).changed, 0);
    EXPECT_EQ(rows.add(resultEvent(5, u"a"_s, u"out"_s, false)).changed, 0);
}

TEST(ChatRowsTest, FirstNewReply)
{
    const QList<ChatRow> rows{ChatRow{.id = u"1"_s, .kind = ChatRow::Kind::you},
                              ChatRow{.id = u"t"_s, .kind = ChatRow::Kind::tool},
                              ChatRow{.id = u"3"_s, .kind = ChatRow::Kind::claude},
                              ChatRow{.id = u"4"_s, .kind = ChatRow::Kind::claude}};
    const struct {
        const char* name;
        std::optional<QString> seen;
        std::optional<QString> reply;
    } cases[] = {
        {"nothing seen", std::nullopt, std::nullopt},
        {"the first reply after the seen row", u"1"_s, u"3"_s},
        {"the seen row is the last", u"4"_s, std::nullopt},
        {"the seen row is gone", u"gone"_s, std::nullopt},
    };
    // With row 1 seen, the tool row t is passed over because it is no reply, and 3 wins over 4
    // because it comes first. An id that is not in the list gives nothing rather than the first
    // reply of all.
    for (const auto& c : cases)
        EXPECT_EQ(ChatRows::firstNewReply(rows, c.seen), c.reply) << c.name;
    EXPECT_EQ(ChatRows::firstNewReply({}, u"1"_s), std::nullopt);
    EXPECT_EQ(ChatRows::firstNewReply(rows.first(2), u"1"_s), std::nullopt) << "no reply follows";
}
