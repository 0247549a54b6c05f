/*
 * Passes saved transcript lines, a limit and a root folder to ClaudeTranscript::events and
 * compares the list that comes back. Lines are read one by one and those that can't be used are
 * skipped, so one broken line doesn't cost the rest. In contrast to the live stream tests, text
 * typed by the user becomes an event here, after trimming and the removal of tags. The limit
 * counts events, not lines, and keeps the newest.
 */
#include "agents/claude_transcript.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Kind = AgentEvent::Kind;

AgentEvent you(const QString& text)
{
    return AgentEvent{.kind = Kind::you, .text = text};
}

// For results that did not fail; the failing one below is written out in full.
AgentEvent resultOf(const QString& id, const QString& text)
{
    return AgentEvent{.kind = Kind::result, .text = text, .id = id, .failed = false};
}

TEST(ClaudeTranscriptTest, LinesBecomeTheEventsALiveSessionShows)
{
    struct Case {
        const char* name;
        QByteArray line;
        QList<AgentEvent> events;
    };
    // A user line gives either its prompt or its tool results: "go on" hides the result beside it,
    // while a line whose text is marked meta, or is nothing but pasted tags, lets the result
    // through. A paste alone gives no prompt, but after other text its tags go and its words stay,
    // as in "see the paste". A text block that is wholly a tag block is passed over for the next
    // one.
    const QList<Case> cases = {
        {"side conversation", R"({"type":"user","isSidechain":true,"message":{"content":"aside"}})", {}},
        {"side conversation reply",
         R"({"type":"assistant","isSidechain":true,"message":{"content":[{"type":"text","text":"aside"}]}})",
         {}},
        {"string prompt", R"({"type":"user","message":{"content":"   Fix the login\n"}})", {you(u"Fix the login"_s)}},
        {"pasted content",
         R"({"type":"user","message":{"content":"<pasted_content id=\"1\" lines=\"3\"> the paste </pasted_content>"}})",
         {}},
        {"pasted content after text",
         R"({"type":"user","message":{"content":"see <pasted_content id=\"1\">the paste</pasted_content>\n"}})",
         {you(u"see the paste"_s)}},
        {"tag block then text",
         R"({"type":"user","message":{"content":[{"type":"text","text":"<ide>x</ide>"},{"type":"text","text":"hello"}]}})",
         {you(u"hello"_s)}},
        {"only pasted tags, with a result",
         R"({"type":"user","message":{"content":[{"type":"text","text":"<pasted_content> </pasted_content>"},)"
         R"({"type":"tool_result","tool_use_id":"t9","content":"ok"}]}})",
         {resultOf(u"t9"_s, u"ok"_s)}},
        {"meta line",
         R"({"type":"user","isMeta":true,"message":{"content":[{"type":"text","text":"caveat"},)"
         R"({"type":"tool_result","tool_use_id":"t1","content":"out"}]}})",
         {resultOf(u"t1"_s, u"out"_s)}},
        {"prompt with results",
         R"({"type":"user","message":{"content":[{"type":"text","text":"go on"},)"
         R"({"type":"tool_result","tool_use_id":"t1","content":"out"}]}})",
         {you(u"go on"_s)}},
        {"summary", R"({"type":"summary","summary":"Login fix","leafUuid":"x"})", {}},
        {"not json", R"({"type":"user","message":{"content":"cut off)", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClaudeTranscript::events(c.line + '\n', 600, u"/p"_s), c.events) << c.name;
}

TEST(ClaudeTranscriptTest, ToolCallsAndResultsShareTheirIdAcrossLines)
{
    // The blank line and the garbage line are skipped, and the last line is read although no
    // newline ends it.
    const QByteArray transcript =
        R"({"type":"user","message":{"role":"user","content":"Build it"}})"
        "\n"
        "\n"
        "garbage\n"
        R"({"type":"assistant","message":{"content":[{"type":"text","text":"Building."},)"
        R"({"type":"tool_use","id":"toolu_7","name":"Bash","input":{"command":"make -C /p/src"}}]}})"
        "\n"
        R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"toolu_7","is_error":true,"content":"1 error"},)"
        R"({"type":"tool_result","tool_use_id":"toolu_8","content":[{"type":"text","text":"two"}]}]}})"
        "\n"
        R"({"type":"assistant","message":{"content":[{"type":"text","text":"Done."}]}})";
    // The root is "/p", yet "make -C /p/src" stays whole, since a command is not shortened like a
    // file path.
    const QList<AgentEvent> expected = {
        you(u"Build it"_s),
        {.kind = Kind::claude, .text = u"Building."_s},
        {.kind = Kind::tool, .text = u"make -C /p/src"_s, .id = u"toolu_7"_s, .name = u"bash"_s},
        {.kind = Kind::result, .text = u"1 error"_s, .id = u"toolu_7"_s, .failed = true},
        resultOf(u"toolu_8"_s, u"two"_s),
        {.kind = Kind::claude, .text = u"Done."_s},
    };
    EXPECT_EQ(ClaudeTranscript::events(transcript, 600, u"/p"_s), expected);
    // Six events less the first four leaves two. The cut falls inside the second user line, whose
    // first result goes and whose second stays, so a kept result may have lost its tool call.
    EXPECT_EQ(ClaudeTranscript::events(transcript, 2, u"/p"_s), expected.mid(4));
    EXPECT_TRUE(ClaudeTranscript::events(transcript, 0, u"/p"_s).isEmpty());
}

TEST(ClaudeTranscriptTest, OnlyTheLastEventsAreKept)
{
    QByteArray transcript;
    for (int i = 1; i <= 700; ++i)
        transcript += "{\"type\":\"user\",\"message\":{\"content\":\"prompt " + QByteArray::number(i) + "\"}}\n";
    const QList<AgentEvent> kept = ClaudeTranscript::events(transcript, 600, u"/p"_s);
    ASSERT_EQ(kept.size(), 600);
    // 700 prompts less 600 kept drops 1 to 100, so 101 comes first and the order stays that of the
    // file.
    EXPECT_EQ(kept.first(), you(u"prompt 101"_s));
    EXPECT_EQ(kept.last(), you(u"prompt 700"_s));
}

} // namespace
