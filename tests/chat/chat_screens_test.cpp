/*
 * Draws the chat view in typical states and hands each to renderScreens(). Scripted agent output
 * is played through a session, and each test waits for a settled state before drawing, so the
 * pictures don't depend on timing. One conversation is drawn twice, the second time with a
 * selection and the keyboard's mark; the other test draws one view before and after its session
 * starts.
 */
#include "chat/chat_transcript.h"
#include "chat_fixture.h"
#include "support/render_screens.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace {

// The line break is a separate ordinary literal because a raw string would keep the backslash and
// the n as two characters, and the stream needs a real line end after each JSON object.
const QByteArray screensInit =
    R"j({"type":"system","subtype":"init","session_id":"1b2c3d4e-0b7f-4c52-9a3d-2f1e6b5c4d3a","tools":["Bash"]})j"
    "\n";

// A reply with the blocks agents write most: a heading, a list with a task
// box and nesting, code, a table, a quote and inline code and links.
const QByteArray screensReply =
    R"j("## What I changed\n\nThe parser now keeps **every** line it reads, and `parseLine` returns early on blank input. See [the notes](https://example.com/notes).\n\n1. Read the fixture\n2. Split it at blank lines\n    - keep the `\\r\\n` endings\n    - [x] drop the trailing space\n10. Run the suite\n\n```ts\nexport function parseLine(line: string): Entry | undefined {\n  if (line.trim() === '') return undefined;\n  return { text: line, width: measure(line) };\n}\n```\n\n| File | Lines | Status |\n|:--|--:|:-:|\n| src/parser.ts | 48 | changed |\n| tests/parser.test.ts | 112 | added |\n\n> The old reader dropped lines that ended in a tab.\n\n---\n\nAll 112 tests pass.")j";

} // namespace

using ChatScreensTest = ChatFixture;

TEST_F(ChatScreensTest, AConversation)
{
    // Some of these payloads contain a bracket followed by a quote, as in "(1.4s)", which would
    // end a plain raw string early; the j delimiter prevents that. The script stops at a
    // permission request, so the session waits until the test answers r1.
    reply(1, screensInit + ChatStream::text(R"j("I'll look at the parser first.")j") +
                 ChatStream::toolUse("g1", "Grep", R"j({"pattern":"parseLine","path":"src"})j") +
                 ChatStream::toolResult("g1", R"j("src/parser.ts:12: export function parseLine(line: string)")j") +
                 ChatStream::toolUse("e1", "Edit", R"j({"file_path":"src/parser.ts"})j") +
                 ChatStream::toolResult("e1", R"j("The file src/parser.ts has been updated.")j") +
                 ChatStream::toolUse("b1", "Bash", R"j({"command":"npm test -- --reporter=dot"})j") +
                 ChatStream::toolResult("b1", R"j("112 passing (1.4s)")j") +
                 ChatStream::toolUse("b2", "Bash", R"j({"command":"git push --force origin main"})j") +
                 ChatStream::permission("r1", "b2", "Bash", R"j({"command":"git push --force origin main"})j"));
    reply(2, ChatStream::toolResult("b2", R"j("Denied.")j", true) + ChatStream::text(screensReply) +
                 ChatStream::result());
    const auto chat = view();
    const QString id = start(u"Fix the parser so it keeps **blank** lines, and run the tests."_s);
    // The view has no session until one has started, so the pointer is checked before its asks are
    // read.
    ASSERT_TRUE(waitUntil([&] { return chat->session() && !chat->session()->pendingAsks().isEmpty(); }));
    ASSERT_TRUE(m_sessions.answer(id, u"r1"_s, Approval::deny, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return chat->session()->status == AgentSessionStatus::idle; }));
    // Opens one tool row so that the picture shows its output beside rows that stay closed.
    chat->transcript().toggle(u"b1"_s);
    chat->setProblem(u"Claude isn't waiting on that any more."_s);
    // Resizing comes before scrolling because the width decides how texts wrap, and so where the
    // bottom is.
    chat->resize(460, 1100);
    chat->transcript().scrollTo(std::nullopt, ChatTranscript::Anchor::bottom);
    renderScreens(*chat, u"chat"_s, u"conversation"_s);

    // The keyboard's mark on the first row Tab reaches, and a selection.
    QApplication::setActiveWindow(chat.get());
    chat->transcript().selectAll();
    // Setting the focus on a widget that already has it sends no focus event, so it is cleared
    // first. The Tab reason makes the transcript mark a row.
    chat->transcript().clearFocus();
    chat->transcript().setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return chat->transcript().hasFocus(); }));
    renderScreens(*chat, u"chat"_s, u"conversation-keys"_s);
}

TEST_F(ChatScreensTest, WorkingAndEmpty)
{
    // The script has no closing result, so the turn never ends and the view stays in its working
    // state for the second picture.
    reply(1, screensInit + ChatStream::text(R"j("Looking at it now.")j"));
    const auto empty = view(u"main"_s);
    empty->resize(420, 300);
    renderScreens(*empty, u"chat"_s, u"empty"_s);

    start(u"What does the build script do?"_s);
    // Two rows are the user's message and the agent's first reply.
    ASSERT_TRUE(waitUntil([&] { return empty->transcript().rows().size() == 2; }));
    renderScreens(*empty, u"chat"_s, u"working"_s);
}
