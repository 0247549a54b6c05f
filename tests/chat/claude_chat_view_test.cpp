/*
 * Runs the whole chat view against scripted sessions and checks that its transcript, bottom
 * region, draft and problem row follow what happens in them. Replies are scripted before a session
 * starts; the test then answers requests or sends messages and waits for the view to catch up,
 * since the events arrive asynchronously. Several tests compare the view's rows, built up event by
 * event, with ChatRows::of() over the session's events, so the two ways must agree. Drafts are
 * kept by the sessions rather than the view, and so survive it.
 */
#include "agents/claude_history.h"
#include "chat/chat_transcript.h"
#include "chat_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

const QByteArray viewInit =
    R"({"type":"system","subtype":"init","session_id":"8a1c7d3e-0b7f-4c52-9a3d-2f1e6b5c4d3a","tools":["Bash"]})"
    "\n";

// Reduces the rows to their kinds, so a test can check their order without spelling out the texts.
QList<ChatRow::Kind> rowKinds(const ClaudeChatView& view)
{
    QList<ChatRow::Kind> kinds;
    for (const ChatRow& row : view.transcript().rows())
        kinds << row.kind;
    return kinds;
}

// A bottom region that says what it stands for.
QWidget* labelledBottom(const ChatBottom& bottom, ClaudeChatView& view)
{
    // The composer is the fallback for any other kind and never touches the ask, which has to be
    // set for a question or an approval.
    QString name = u"composer"_s;
    if (bottom.kind == ChatBottom::Kind::question)
        name = u"question "_s + bottom.ask->request.value_or(QString());
    else if (bottom.kind == ChatBottom::Kind::approval)
        name =
            u"approval "_s + bottom.ask->request.value_or(QString()) + u" +"_s + QString::number(bottom.othersWaiting);
    // The view is the label's parent and so deletes it. The object name repeats the text for
    // bottomName() to read back.
    auto* label = new QLabel(name, &view);
    label->setObjectName(name);
    return label;
}

QString bottomName(const ClaudeChatView& view)
{
    return view.bottomWidget() ? view.bottomWidget()->objectName() : QString();
}

} // namespace

using ClaudeChatViewTest = ChatFixture;

TEST_F(ClaudeChatViewTest, AStreamedTurnBecomesRowsAndWhatWaitsStandsBelow)
{
    // The agent replies, runs a command after asking, then asks a question
    // while a second command waits behind it.
    reply(1, viewInit + ChatStream::text(R"("Let me look.")") +
                 ChatStream::toolUse("t1", "Bash", R"({"command":"npm test"})") +
                 ChatStream::permission("r1", "t1", "Bash", R"({"command":"npm test"})"));
    // Two requests arrive together here, so r3 is already waiting while the question r2 is shown.
    reply(2, ChatStream::toolResult("t1", R"("all green")") +
                 ChatStream::permission("r2", "q1", "AskUserQuestion",
                                        R"({"questions":[{"question":"Which one?","options":[{"label":"A"}]}]})") +
                 ChatStream::permission("r3", "t3", "Bash", R"({"command":"rm -rf build"})"));
    // Nothing new comes after r2 is answered, so r3 has to come up from the requests already
    // waiting, not from a fresh event.
    reply(3, "");
    reply(4, ChatStream::text(R"("Done.")") + ChatStream::result());

    const auto chat = view();
    chat->setBottomMaker(labelledBottom);
    EXPECT_EQ(bottomName(*chat), u"composer"_s);
    EXPECT_TRUE(chat->transcript().emptyState()) << "no session yet";

    start(u"Run the tests"_s);
    ASSERT_TRUE(waitUntil([&] { return bottomName(*chat) == u"approval r1 +0"_s; }));
    EXPECT_FALSE(chat->transcript().emptyState());
    EXPECT_EQ(rowKinds(*chat), (QList{ChatRow::Kind::you, ChatRow::Kind::claude, ChatRow::Kind::tool}))
        << "the permission request repeats the tool call's row";

    const QString id = chat->session()->id;
    ASSERT_TRUE(m_sessions.answer(id, u"r1"_s, Approval::allow, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return bottomName(*chat) == u"question r2"_s; }))
        << "the first waiting request decides: the question, the command after it waits";
    // Row 0 is the user's message and row 1 the reply, so row 2 is the command, whose result must
    // fill the existing row.
    EXPECT_EQ(chat->transcript().rows()[2].output, u"all green"_s);

    ASSERT_TRUE(m_sessions.answer(id, u"r2"_s, Approval::deny, QMap<QString, QString>()));
    ASSERT_TRUE(waitUntil([&] { return bottomName(*chat) == u"approval r3 +0"_s; }));
    ASSERT_TRUE(m_sessions.answer(id, u"r3"_s, Approval::deny, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return bottomName(*chat) == u"composer"_s; }));
    const ChatRow& refused = chat->transcript().rows().last();
    EXPECT_EQ(refused.id, u"t3"_s);
    EXPECT_TRUE(refused.denied);

    ASSERT_TRUE(m_sessions.sendMessage(id, u"thanks"_s, {}, HeadlessSessions::Turn::desk));
    // Seven rows: the message, the first reply, the rows of t1, q1 and t3, "Done." and "thanks".
    // The two requests that had no tool call before them made rows of their own.
    ASSERT_TRUE(waitUntil([&] { return !chat->transcript().isWorking() && chat->transcript().rows().size() == 7; }));
    // The rows built one event at a time are the rows of all the events.
    EXPECT_EQ(chat->transcript().rows(), ChatRows::of(chat->session()->events));
}

TEST_F(ClaudeChatViewTest, ANewReplyIsShownFromItsStartAndOtherRowsShowTheEnd)
{
    QByteArray many;
    for (int index = 0; index < 40; ++index)
        many += ChatStream::toolUse("t" + QByteArray::number(index), "Bash", R"({"command":"step"})");
    // The doubled backslashes leave JSON escapes in the stream, which decode to blank lines. Sixty
    // paragraphs are taller than the view, so its top and its end can't show at once.
    QByteArray longReply = "\"" + QByteArray("A long answer.\\n\\n").repeated(60) + "\"";
    reply(1, viewInit + many + ChatStream::result());
    reply(2, ChatStream::text(longReply) + ChatStream::result());
    const auto chat = view();
    start(u"go"_s);
    // The user's message and 40 tool rows make 41.
    ASSERT_TRUE(waitUntil([&] { return chat->transcript().rows().size() == 41 && !chat->transcript().isWorking(); }));
    // Each try repaints first, because rows are measured as they are painted and the end is only
    // known after that.
    ASSERT_TRUE(waitUntil([&] {
        chat->transcript().repaint();
        return chat->transcript().isAtEnd();
    })) << "tool rows alone show the end";

    ASSERT_TRUE(m_sessions.sendMessage(chat->session()->id, u"explain"_s, {}, HeadlessSessions::Turn::desk));
    // The 41 rows so far, the second message and the long reply make 43, which puts the reply at
    // index 42.
    ASSERT_TRUE(waitUntil([&] { return chat->transcript().rows().size() == 43; }));
    ASSERT_TRUE(waitUntil([&] {
        chat->transcript().repaint();
        return std::abs(chat->transcript().rowRect(42).top()) < 1 && !chat->transcript().isAtEnd();
    })) << "the reply's first line sits at the top";
}

TEST_F(ClaudeChatViewTest, ASessionThatLetsItsOldestEventsGoShowsTheRest)
{
    QByteArray replies;
    // A hundred more replies than the session keeps events, so the oldest ones are let go while
    // the view is already showing rows.
    for (int index = 0; index < HeadlessSession::eventLimit + 100; ++index)
        replies += ChatStream::text("\"reply " + QByteArray::number(index) + "\"");
    reply(1, viewInit + replies + ChatStream::result());
    const auto chat = view();
    start(u"Talk"_s);
    ASSERT_TRUE(waitUntil([&] { return chat->session()->status == AgentSessionStatus::idle; }));
    // Rows of dropped events must leave the transcript too, or it would hold more than a fresh
    // fold of what the session still has.
    EXPECT_EQ(chat->transcript().rows(), ChatRows::of(chat->session()->events));
    // Counting starts at 0, so the last of the eventLimit + 100 replies bears the number
    // eventLimit + 99.
    EXPECT_EQ(chat->transcript().rows().last().text, u"reply %1"_s.arg(HeadlessSession::eventLimit + 99));
}

TEST_F(ClaudeChatViewTest, TheViewFollowsWhicheverSessionIsShown)
{
    // A saved conversation of the checkout, with a broken line among its own.
    const QString saved = u"5d0c6a8e-3f7b-4a2c-9e1d-7b6a5c4d3e2f"_s;
    // The file has to lie in the folder ClaudeHistory works out for this checkout and bear the
    // session's id as its name, since show() is given only the id, a title and the checkout.
    const QString folder = ClaudeHistory::projectFolder(checkout(), m_folder.path());
    QDir().mkpath(folder);
    QFile file(folder + u'/' + saved + u".jsonl"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"type":"user","message":{"content":"Earlier question"}})"
               "\n{\"type\":\"assistant\",\"mess\n"
               R"({"type":"assistant","message":{"content":[{"type":"text","text":"Earlier answer"}]}})"
               "\n");
    file.close();

    reply(1, viewInit + ChatStream::text(R"("Now")") + ChatStream::result());
    const auto chat = view();
    start(u"Today"_s);
    ASSERT_TRUE(waitUntil([&] { return chat->transcript().rows().size() == 2; }));

    ASSERT_TRUE(m_sessions.show(saved, u"Earlier"_s, checkout()));
    // Read right after show() with no wait, so the saved rows have to be in place when it returns.
    QStringList texts;
    for (const ChatRow& row : chat->transcript().rows())
        texts << row.text;
    EXPECT_EQ(texts, (QStringList{u"Earlier question"_s, u"Earlier answer"_s})) << "the broken line is left out";
}

TEST_F(ClaudeChatViewTest, HandedTextsJoinTheDraftWhichOutlivesTheView)
{
    // The name given here appears in the empty state's text and changes its title; a view made
    // without one shows the other title.
    auto chat = view(u"main"_s);
    EXPECT_EQ(chat->transcript().emptyState()->title, u"Ask Claude about this code, or plan the next piece of work."_s);
    EXPECT_TRUE(chat->transcript().emptyState()->text.startsWith(u"On main, Claude reads"_s));
    EXPECT_EQ(view()->transcript().emptyState()->title, u"What should Claude do?"_s);

    int handed = 0;
    QObject::connect(chat.get(), &ClaudeChatView::draftHandedOver, chat.get(), [&] { ++handed; });
    m_sessions.drafts().hand(checkout(), u"Look at this"_s);
    EXPECT_EQ(chat->draft().text, u"Look at this"_s) << "an empty draft becomes the text";
    // The trailing slash must not make this another checkout: the text has to reach the same
    // draft.
    m_sessions.drafts().hand(checkout() + u"/"_s, u"and this"_s);
    EXPECT_EQ(chat->draft().text, u"Look at this\n\nand this"_s) << "after a blank line";
    EXPECT_EQ(handed, 2);
    EXPECT_FALSE(m_sessions.drafts().takeHanded(checkout())) << "the view took the texts out";

    // Destroying the view must leave its text and attachment behind for the next one. The text
    // handed over meanwhile is joined on after a blank line, and the attachment stays.
    chat->setDraft({u"kept"_s, {u"/tmp/a.png"_s}});
    chat.reset();
    m_sessions.drafts().hand(checkout(), u"while away"_s);
    const auto again = view();
    EXPECT_EQ(again->draft(), (ChatDraft{u"kept\n\nwhile away"_s, {u"/tmp/a.png"_s}}))
        << "the draft and a text handed while no view showed it";
}

TEST_F(ClaudeChatViewTest, TheProblemRowShowsUntilClosed)
{
    const auto chat = view();
    // The labels are gathered once, before any problem is set, so the problem's label has to exist
    // from the start and be shown and hidden rather than made anew.
    const QList<QLabel*> labels = chat->findChildren<QLabel*>();
    chat->setProblem(u"Claude isn't waiting on that any more."_s);
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::any_of(labels, [](QLabel* label) {
            return label->isVisible() && label->text() == u"Claude isn't waiting on that any more."_s;
        });
    }));
    chat->setProblem(std::nullopt);
    // Checked without waiting: clearing the problem has to hide its row at once.
    EXPECT_TRUE(std::ranges::none_of(labels, [](QLabel* label) { return label->isVisible(); }));
}
