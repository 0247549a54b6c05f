/*
 * Checks how Claude Code's transcripts are found on disk, read and turned into a list of
 * conversations. The fixture writes JSON lines into the project folders of a temporary home and
 * sets their modification times, and the tests then ask ClaudeHistory about them. The start of a
 * file gives the title, its end is asked first for the folder and branch, and the modification
 * time decides which record of an id is the newest. Times are counted back from one moment fixed
 * for each test, so they can be compared exactly.
 */
#include "agents/claude_history.h"
#include "platform/background_work.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A home folder with Claude Code's project folders, and a repository's
// checkouts beside it that exist on disk.
class ClaudeHistoryTest : public testing::Test {
protected:
    QString home() const { return m_home.path(); }
    // Creates the folder as well as naming it. A test that needs a folder gone from disk has to
    // build the path itself.
    QString checkout(const QString& name = u"app"_s) const
    {
        const QString path = m_home.filePath(u"src/"_s + name);
        QDir().mkpath(path);
        return path;
    }

    // Writes a transcript into the project folder of `folder` and dates it
    // `secondsAgo` into the past.
    QString transcript(const QString& folder, const QString& id, const QByteArray& lines, int secondsAgo = 0) const
    {
        const QString projects = home() + u"/.claude/projects/"_s + ClaudeHistory::folderName(folder);
        QDir().mkpath(projects);
        const QString path = projects + u'/' + id + u".jsonl"_s;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
        // The bytes must be out before the time is set. Otherwise closing the file would write
        // them and move the modification time to the present.
        file.flush();
        EXPECT_TRUE(file.setFileTime(m_now.addSecs(-secondsAgo), QFileDevice::FileModificationTime));
        return path;
    }

    // One message line as Claude Code writes it. The text goes in without JSON escaping, so it
    // must hold no quotes, backslashes or line breaks. The branch is written only together with a
    // cwd.
    static QByteArray user(const QString& text, const QString& cwd = {}, const QString& branch = u"main"_s)
    {
        QByteArray line = R"({"type":"user","timestamp":"2025-03-01T09:30:00.250Z","message":{"role":"user","content":")" +
                          text.toUtf8() + "\"}";
        if (!cwd.isEmpty())
            line += ",\"cwd\":\"" + cwd.toUtf8() + "\",\"gitBranch\":\"" + branch.toUtf8() + '"';
        return line + "}\n";
    }

    QTemporaryDir m_home;
    // Lies 100 seconds back, so that even a transcript dated 0 seconds ago is in the past.
    const QDateTime m_now = QDateTime::currentDateTimeUtc().addSecs(-100);
};

TEST_F(ClaudeHistoryTest, FolderNamesKeepOnlyAsciiLettersAndDigits)
{
    // Each other character becomes one dash, and a run of them is not shortened: "ë/" gives two.
    // The emoji gives one dash although it takes two UTF-16 units.
    EXPECT_EQ(ClaudeHistory::folderName(u"/Users/me/src/my_app.web"_s), u"-Users-me-src-my-app-web"_s);
    EXPECT_EQ(ClaudeHistory::folderName(u"/home/zoë/a b"_s), u"-home-zo--a-b"_s);
    EXPECT_EQ(ClaudeHistory::folderName(u"/x/🙂"_s), u"-x--"_s);
    // The path is tidied before it is turned into a name, or "/./" at the end would add dashes and
    // lead to a different folder.
    EXPECT_EQ(ClaudeHistory::projectFolder(u"/home/me/app/./"_s, u"/home/me"_s),
              u"/home/me/.claude/projects/-home-me-app"_s);
}

TEST_F(ClaudeHistoryTest, MalformedLinesLoseOnlyThemselves)
{
    const QString app = checkout();
    // Each line is broken or special in its own way. The one with two text parts counts as a turn
    // through its later part but gives no title, since its first part is a tag. The last line is
    // cut off in mid-word, as happens while the agent is still writing.
    const QByteArray lines = "{not json\n"
                             "[1,2,3]\n"
                             "\n"
                             R"({"type":"user","isMeta":true,"message":{"content":"meta"}})" "\n"
                             R"({"type":"user","isSidechain":true,"message":{"content":"side"}})" "\n"
                             R"({"type":"user","message":{"content":"<command-name>/clear</command-name>"}})" "\n"
                             R"({"type":"user","message":{"content":[{"type":"text","text":"<ide>x</ide>"},{"type":"text","text":"later part"}]}})" "\n"
                             R"({"type":"user","timestamp":"not a date","message":{"content":"  Fix the login\nsecond line "}})" "\n"
                             R"({"type" : "user","message":{"content":"spaced colon is not counted"}})" "\n"
                             R"({"type":"assistant","timestamp":"2025-03-01T09:30:00Z"})" "\n"
                             R"({"type":"user","message":{"content":"Thanks"},"cwd":")" + app.toUtf8() +
                             R"(","gitBranch":"fix-login"})" "\n"
                             R"({"type":"user","message":{"content":"cut off by a wri)";
    transcript(app, u"abc"_s, lines, 30);
    const QList<ClaudeHistory::Conversation> list = ClaudeHistory::claudeConversations(app, {app}, home(), 30);
    ASSERT_EQ(list.size(), 1);
    const ClaudeHistory::Conversation& conversation = list[0];
    EXPECT_EQ(conversation.id, u"abc"_s);
    EXPECT_EQ(conversation.title, u"Fix the login"_s);
    // The later text part, the login fix and the thanks.
    EXPECT_EQ(conversation.turns, 3);
    // The start is the first timestamp that can be read, here the assistant's, since "not a date"
    // before it is passed over.
    EXPECT_EQ(conversation.started, QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC));
    EXPECT_EQ(conversation.branch, u"fix-login"_s);
    EXPECT_EQ(conversation.folder, app);
    EXPECT_EQ(conversation.updated, m_now.addSecs(-30));
}

TEST_F(ClaudeHistoryTest, TitlesComeFromTheFirstRealMessageOrSummary)
{
    const QString x70(70, u'x');
    // Seventy characters is the longest title. Seventy-one become 69 and an ellipsis, which makes
    // seventy again.
    const struct {
        const char* name;
        QByteArray lines;
        std::optional<QString> title;
    } cases[] = {
        {"summary first", R"({"type":"summary","summary":"\n\nPlan the release\nmore"})" "\n" + user(u"Hi"_s),
         u"Plan the release"_s},
        {"message before the summary", user(u"Hi"_s) + R"({"type":"summary","summary":"Plan"})" "\n", u"Hi"_s},
        {"seventy characters stay", user(x70), x70},
        {"seventy-one are cut", user(x70 + u'y'), QString(69, u'x') + u'…'},
        {"first text part only", R"({"type":"user","message":{"content":[{"type":"text","text":"<x>"},{"type":"text","text":"B"}]}})" "\n",
         std::nullopt},
        {"empty content", user(QString()), std::nullopt},
        {"only tags and meta", user(u"  <tag>"_s) + R"({"type":"user","isMeta":true,"message":{"content":"m"}})" "\n",
         std::nullopt},
    };
    for (const auto& each : cases) {
        // The id is the same each time, so each case overwrites the transcript of the one before.
        const QString path = transcript(checkout(), u"t"_s, each.lines);
        EXPECT_EQ(ClaudeHistory::readHead(path), each.title) << each.name;
    }
    // Beyond the first 64 KiB nothing counts for the title.
    const QString late =
        transcript(checkout(), u"late"_s, user(u"<tag>"_s).repeated(65'536 / 80 + 1) + user(u"Too late"_s));
    // 65,536 / 80 + 1 is 820 lines of more than 80 bytes each, so the only usable message starts
    // beyond the part that is read.
    EXPECT_EQ(ClaudeHistory::readHead(late), std::nullopt);
    // A transcript without a title is left out of the list. This covers the late one and the last
    // of the cases above, which is still on disk.
    EXPECT_TRUE(ClaudeHistory::claudeConversations(checkout(), {checkout()}, home(), 30).isEmpty());
}

TEST_F(ClaudeHistoryTest, TheFolderComesFromTheTailThenTheHead)
{
    const QString app = checkout();
    // The path has a trailing "/." to be tidied away, and "HEAD" is what a checkout without a
    // branch records, so it must come back as no branch.
    QByteArray head = user(u"Start"_s, u"/somewhere/else/."_s, u"HEAD"_s);
    QByteArray padding = R"({"type":"assistant"})" "\n";
    // 65,537 bytes: the tail misses the first line, which the head still has.
    QByteArray big = head + padding.repeated((65'537 - head.size()) / padding.size() + 1);
    // The padding overshoots, so it is cut to 65,536 bytes and a line break makes one more. The
    // last 64 KiB then begin one byte into the first line, which can't be parsed from there.
    big.truncate(65'536);
    big += '\n';
    ASSERT_EQ(big.size(), 65'537);
    transcript(app, u"big"_s, big);
    const auto found = ClaudeHistory::modifiedDate(u"big"_s, {app}, home());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->folder, u"/somewhere/else"_s);
    EXPECT_EQ(found->branch, std::nullopt);
    // The file does hold a user message, so 0 here means that this lookup doesn't count turns.
    EXPECT_EQ(found->turns, 0);
    EXPECT_EQ(found->title, u"Start"_s);
    EXPECT_EQ(ClaudeHistory::modifiedDate(u"missing"_s, {app}, home()), std::nullopt);
}

TEST_F(ClaudeHistoryTest, ARepositorysFoldersAndTheNewestRecordOfEachId)
{
    const QString app = checkout();
    const QString worktree = checkout(u"app-fix"_s);
    // Only a path, never created, to stand for a worktree that has been removed while its
    // transcripts remain.
    const QString gone = m_home.filePath(u"src/app-old"_s);
    // Its name starts like the repository's own worktrees, but its transcript records work in
    // another place.
    const QString stranger = checkout(u"app-stranger"_s);
    transcript(app, u"one"_s, user(u"Own"_s), 50);
    transcript(worktree, u"two"_s, user(u"In the worktree"_s, worktree, u"fix"_s), 10);
    transcript(worktree, u"one"_s, user(u"Same id, newer"_s, worktree), 5);
    transcript(gone, u"three"_s, user(u"In a removed worktree"_s, gone), 20);
    transcript(stranger, u"four"_s, user(u"Someone else's"_s, u"/elsewhere"_s), 1);

    // The two given folders and app-old, which is found though nobody names it. The stranger's is
    // not among them.
    EXPECT_EQ(ClaudeHistory::claudeProjectFolders({app, worktree}, home()).size(), 3);
    QStringList titles;
    for (const auto& each : ClaudeHistory::claudeConversations(app, {app, worktree}, home(), 30))
        titles << each.title;
    // Newest first, at 5, 10 and 20 seconds. Id "one" exists twice, and the record 5 seconds old
    // hides the one 50 seconds old.
    EXPECT_EQ(titles, (QStringList{u"Same id, newer"_s, u"In the worktree"_s, u"In a removed worktree"_s}));

    // The newest record, "one", is excluded by its id, so "two" is next. It is exactly 10 seconds
    // old, so the time limit includes its own moment, and one second later finds nothing.
    const auto latest = ClaudeHistory::latestConversation(worktree, m_now.addSecs(-10), {u"one"_s}, home());
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->id, u"two"_s);
    EXPECT_EQ(ClaudeHistory::latestConversation(worktree, m_now.addSecs(-9), {u"one"_s}, home()), std::nullopt);
}

TEST_F(ClaudeHistoryTest, SplitByBranchElseByFolder)
{
    using C = ClaudeHistory::Conversation;
    // The entries cover a known branch, a known folder, both and neither, as older transcripts may
    // lack either.
    const QList<C> list{C{.id = u"main"_s, .branch = u"main"_s},
                        C{.id = u"feature here"_s, .branch = u"feature"_s, .folder = u"/w/app"_s},
                        C{.id = u"no branch here"_s, .folder = u"/w/app"_s},
                        C{.id = u"no branch elsewhere"_s, .folder = u"/w/other"_s},
                        C{.id = u"nothing known"_s}};
    const auto ids = [](const QList<C>& conversations) {
        QStringList names;
        for (const C& each : conversations)
            names << each.id;
        return names;
    };
    // A recorded branch decides first, so "feature here" goes to the others despite its matching
    // folder. Without a branch the folder decides, and with neither the conversation stays with
    // the current ones. The slash at the end of the folder must not matter.
    const auto onMain = ClaudeHistory::split(list, u"/w/app/"_s, u"main"_s);
    EXPECT_EQ(ids(onMain.current), (QStringList{u"main"_s, u"no branch here"_s, u"nothing known"_s}));
    EXPECT_EQ(ids(onMain.others), (QStringList{u"feature here"_s, u"no branch elsewhere"_s}));
    // With no current branch to compare, only the folder counts, and "main" has none that speaks
    // against it.
    const auto noBranch = ClaudeHistory::split(list, u"/w/app"_s, std::nullopt);
    EXPECT_EQ(ids(noBranch.current),
              (QStringList{u"main"_s, u"feature here"_s, u"no branch here"_s, u"nothing known"_s}));
}

TEST_F(ClaudeHistoryTest, SummaryLines)
{
    const QDateTime start(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    using C = ClaudeHistory::Conversation;
    EXPECT_EQ((C{.updated = start.addSecs(30), .started = start, .turns = 1}).summaryLine(), u"1 message"_s);
    // No turns and less than a minute leave nothing to say, so there is no line at all.
    EXPECT_EQ((C{.updated = start.addSecs(59), .started = start, .turns = 0}).summaryLine(), std::nullopt);
    // 3,900 seconds are 1 hour and 5 minutes. Only the two numbers are checked and the wording
    // between them is left open.
    const std::optional<QString> long_ = C{.updated = start.addSecs(3900), .started = start, .turns = 3}.summaryLine();
    ASSERT_TRUE(long_);
    EXPECT_TRUE(long_->startsWith(u"3 messages, 1"_s)) << long_->toStdString();
    EXPECT_TRUE(long_->contains(u'5')) << long_->toStdString();
}

TEST_F(ClaudeHistoryTest, ALargeTranscriptIsReadOnThePoolWhileTheLoopTurns)
{
    const QString app = checkout();
    // 5,000 repeats of more than 2,000 bytes make over 10 MB, enough for the reading to take
    // noticeable time. With the opening message that is 5,001 turns.
    QByteArray big = user(u"Read a long one"_s, app);
    const QByteArray turn = user(u"again"_s) + R"({"type":"assistant","message":{"content":")" +
                            QByteArray(2000, 'a') + "\"}}\n";
    big += turn.repeated(5'000);
    transcript(app, u"long"_s, big);

    QObject owner;
    std::optional<QList<ClaudeHistory::Conversation>> listed;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &owner, [&] { ++ticks; });
    // An interval of 0 fires whenever the event loop has nothing else to do, so a tick shows that
    // the loop was not blocked.
    ticker.start(0);
    // The job takes copies of both paths because it runs on another thread, while the result is
    // handed back to the loop of the owner.
    runInBackground(
        &owner, [app, home = home()] { return ClaudeHistory::claudeConversations(app, {app}, home, 30); },
        [&](QList<ClaudeHistory::Conversation> value) { listed = std::move(value); });
    ASSERT_TRUE(waitUntil([&] { return listed.has_value(); }));
    EXPECT_GT(ticks, 0);
    ASSERT_EQ(listed->size(), 1);
    EXPECT_EQ(listed->first().turns, 5'001);
}

} // namespace
