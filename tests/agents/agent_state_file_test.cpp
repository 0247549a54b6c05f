/*
 * Checks how an agent's state file is named, read and cleared. The path comes from the checkout's
 * path, the content is one of two words, and readState gives back the kind together with a time,
 * or nothing. The tests write real files at the paths AgentSignal returns and read them back
 * through it.
 */
#include "agents/agent_state_file.h"

#include "code/workspace/agent_signal.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Truncating keeps the end of a longer earlier word from surviving. A failed open is recorded as a
// failure but returns from this helper only; the calling test goes on.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

TEST(AgentStateFileTest, OneCheckoutOneStateFileBesideItsActiveFile)
{
    // The trailing slash here and the "/./" below are spellings of one folder and must give one
    // file.
    const QString state = AgentSignal::stateFilePath(u"/home/me/code/app/"_s);
    EXPECT_EQ(state, AgentSignal::stateFilePath(u"/home/me/code/./app"_s));
    EXPECT_NE(state, AgentSignal::stateFilePath(u"/home/me/code/app2"_s));
    QString active = AgentSignal::activeFilePath(u"/home/me/code/app"_s);
    // Taking three characters off drops the ending but keeps its dot, so "x.txt" becomes
    // "x.state".
    EXPECT_EQ(state, active.chopped(3) + u"state"_s);
    // Sixteen characters of name and the six of ".state".
    EXPECT_EQ(QFileInfo(state).fileName().size(), 16 + 6);
}

TEST(AgentStateFileTest, OnlyTheTwoWordsAreSignals)
{
    const QString path = AgentSignal::stateFilePath(u"/home/me/code/signals"_s);
    const struct {
        const char* name;
        std::optional<QByteArray> bytes;
        std::optional<AgentSignal::Kind> kind;
    } cases[] = {
        {"finished with a line break", "finished\n", AgentSignal::Kind::finished},
        {"asking among blanks", "  asking \r\n", AgentSignal::Kind::asking},
        {"capital letter", "Finished", std::nullopt},
        {"another word", "done", std::nullopt},
        {"half written", "fini", std::nullopt},
        {"not UTF-8", "finished\xff", std::nullopt},
        {"empty", "", std::nullopt},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const auto& each : cases) {
        // Without this the "missing" row would read the file left by the row before.
        QFile::remove(path);
        if (each.bytes)
            write(path, *each.bytes);
        const auto read = AgentSignal::readState(path);
        EXPECT_EQ(read ? std::optional(read->first) : std::nullopt, each.kind) << each.name;
    }
}

TEST(AgentStateFileTest, TheSameWordWrittenAgainIsANewSignal)
{
    const QString path = AgentSignal::stateFilePath(u"/home/me/code/again"_s);
    write(path, "asking");
    QFile file(path);
    // The first signal is dated ten seconds back, so the second is later even where file times are
    // coarse.
    const QDateTime first = QDateTime::currentDateTimeUtc().addSecs(-10);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(first, QFileDevice::FileModificationTime));
    file.close();
    const auto before = AgentSignal::readState(path);
    write(path, "asking");
    const auto after = AgentSignal::readState(path);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->first, after->first);
    EXPECT_GT(after->second, before->second);
}

TEST(AgentStateFileTest, ClearingLeavesStateFilesAndOthers)
{
    const QDir folder(AgentSignal::activeFolder());
    // Of the three names only the one ending in ".txt" may go.
    for (const char* name : {"a.txt", "a.state", "notes"})
        write(folder.filePath(QString::fromLatin1(name)), "x");
    AgentSignal::clearActiveFiles();
    EXPECT_FALSE(folder.exists(u"a.txt"_s));
    EXPECT_TRUE(folder.exists(u"a.state"_s));
    EXPECT_TRUE(folder.exists(u"notes"_s));
}

} // namespace
