/*
 * Writes session files into a temporary home folder and checks which of them
 * ClaudeHistory::codexSessionsFolder lists for a checkout. A session belongs to the checkout by
 * the cwd recorded in its first line, not by where its file lies. Each test writes its files first
 * and lists them afterwards, and the file times it sets reappear as the updated times.
 */
#include "agents/claude_history.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class CodexHistoryTest : public testing::Test {
protected:
    // Nothing creates this folder, so a session must match by path even when the folder does not
    // exist.
    QString checkout() const { return m_home.filePath(u"src/app"_s); }

    void session(const QString& relative, const QByteArray& lines, int secondsAgo = 0) const
    {
        const QString path = m_home.filePath(u".codex/sessions/"_s + relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
        // Data still buffered would be written on close and move the modification time, so it has
        // to go out before the time is set.
        file.flush();
        ASSERT_TRUE(file.setFileTime(m_now.addSecs(-secondsAgo), QFileDevice::FileModificationTime));
    }

    // The cwd is spliced in as raw JSON, quotes included, which lets a test pass a number instead.
    static QByteArray meta(const QString& id, const QByteArray& cwd)
    {
        return R"({"timestamp":"2025-05-01T10:00:00.000Z","type":"session_meta","payload":{"id":")" + id.toUtf8() +
               R"(","cwd":)" + cwd + "}}\n";
    }
    static QByteArray message(const QByteArray& text)
    {
        return R"({"timestamp":"2025-05-01T10:00:01Z","type":"event_msg","payload":{"type":"user_message","message":")" +
               text + "\"}}\n";
    }

    QList<ClaudeHistory::Conversation> listed(int limit = 30) const
    {
        return ClaudeHistory::codexSessionsFolder(checkout(), m_home.path(), limit);
    }

    QTemporaryDir m_home;
    // Taken once per test, so file times and expected times share one base, and it lies in the
    // past.
    const QDateTime m_now = QDateTime::currentDateTimeUtc().addSecs(-100);
};

TEST_F(CodexHistoryTest, SessionsOfTheCheckoutWithTheirTitles)
{
    // The extra "/./" means the recorded path must be cleaned before it is compared.
    const QByteArray here = '"' + checkout().toUtf8() + "/./\"";
    // The first message holds just a heading, a tag and blanks, so it gives no title. In the
    // second, the title is the first filled line after the first request marker, trimmed to "Fix
    // the login". The broken line is skipped.
    session(u"2025/05/01/a.jsonl"_s,
            meta(u"s-a"_s, here) + "{broken\n" + message("# Heading\\n<context>\\n  ") +
                message("ctx\\n## My request for Codex:\\n\\n  Fix the login  \\nmore ## My request for Codex: x") +
                message("Thanks"),
            10);
    session(u"2025/05/02/b.jsonl"_s, meta(u"s-b"_s, here) + message(QByteArray(71, 'y')), 5);
    session(u"2025/05/02/sub.jsonl"_s, meta(u"s-sub"_s, '"' + checkout().toUtf8() + "/sub\"") + message("Sub"));
    session(u"2025/05/02/nocwd.jsonl"_s, meta(u"s-nocwd"_s, "4") + message("No folder"));
    // A session without a usable title is left out of the list.
    session(u"2025/05/02/notitle.jsonl"_s, meta(u"s-notitle"_s, here) + message("<only a tag>"));
    session(u"2024/12/31/old.jsonl"_s, meta(u"s-a"_s, here) + message("Same id again"), 400);

    const QList<ClaudeHistory::Conversation> list = listed();
    QStringList ids;
    for (const auto& each : list)
        ids << each.id;
    EXPECT_EQ(ids, (QStringList{u"s-b"_s, u"s-a"_s, u"s-a"_s}));
    ASSERT_EQ(list.size(), 3);
    // 71 letters become 69 and an ellipsis, 70 characters in all.
    EXPECT_EQ(list[0].title, QString(69, u'y') + u'…');
    EXPECT_EQ(list[1].title, u"Fix the login"_s);
    // Counts every user message, also the one that gave no title.
    EXPECT_EQ(list[1].turns, 3);
    EXPECT_EQ(list[1].started, QDateTime(QDate(2025, 5, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(list[1].updated, m_now.addSecs(-10));
    EXPECT_EQ(list[1].folder, std::nullopt);
    EXPECT_EQ(list[1].branch, std::nullopt);
    EXPECT_EQ(list[2].title, u"Same id again"_s);
}

TEST_F(CodexHistoryTest, TheWalkStopsAtTheLimitOrAfterFourHundredFiles)
{
    const QByteArray here = '"' + checkout().toUtf8() + '"';
    const QByteArray elsewhere = meta(u"x"_s, R"("/elsewhere")") + message("Not ours");
    // Newer folders first: the 2025 sessions are met before 2024's, and a
    // folder's own files before its subfolders.
    for (int i = 0; i < 500; ++i)
        session(u"2025/%1.jsonl"_s.arg(i), elsewhere);
    // The 500 files of 2025 use up the walk's 400 before this folder is reached.
    session(u"2024/ours.jsonl"_s, meta(u"ours"_s, here) + message("Ours"));
    EXPECT_TRUE(listed().isEmpty());

    session(u"top.jsonl"_s, meta(u"top"_s, here) + message("At the top"));
    session(u"2026/newer.jsonl"_s, meta(u"newer"_s, here) + message("Newer"));
    // The file at the top is met before any subfolder, so it fills a limit of one even though 2026
    // exists.
    const auto one = listed(1);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].id, u"top"_s);
    EXPECT_EQ(listed(2).size(), 2);
}

} // namespace
