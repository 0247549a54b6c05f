#include "code/workspace/file_replacement.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Where the child replaces; set only in the child.
constexpr auto replaceChildFolder = "TAVRIN_REPLACE_CHILD";
constexpr int killedFileCount = 120;

QString killedFileName(int index)
{
    return u"part%1/file%2.txt"_s.arg(index % 6).arg(index);
}

// Every line of a file holds the same word, so a file is either all one
// word or the other; anything else is torn.
QByteArray killedFileText(const QByteArray& word)
{
    return ("stock " + word + '\n').repeated(2'000);
}

// The child: swaps the words in every file of `folder`, round after round,
// and says when each round is written, until it is killed (or has done
// enough rounds to show that the parent could not kill it).
void swapWordsUntilKilled(const QString& folder)
{
    QList<FileReplacement::Job> jobs;
    for (int index = 0; index < killedFileCount; ++index)
        jobs.append({killedFileName(index), std::nullopt});
    const auto there = TextSearch::makePattern({.query = u"alpha"_s, .matchCase = true});
    const auto back = TextSearch::makePattern({.query = u"omega"_s, .matchCase = true});
    ASSERT_TRUE(there && back);
    for (int round = 0; round < 500; ++round) {
        const bool forth = round % 2 == 0;
        const FileReplacement::Outcome outcome =
            FileReplacement::run(folder, jobs, forth ? *there : *back, forth ? u"omega"_s : u"alpha"_s, std::nullopt);
        ASSERT_TRUE(outcome.failed.isEmpty());
        std::printf("round %d\n", round);
        std::fflush(stdout);
    }
}

// The test runs this executable again as its child, which replaces.
TEST(ReplaceKill, AReplaceKilledAtAnyMomentLeavesEachFileOldOrNew)
{
    if (const QString childFolder = qEnvironmentVariable(replaceChildFolder); !childFolder.isEmpty()) {
        swapWordsUntilKilled(childFolder);
        return;
    }
    QTemporaryDir folder;
    const QByteArray alpha = killedFileText("alpha");
    const QByteArray omega = killedFileText("omega");
    for (int index = 0; index < killedFileCount; ++index) {
        const QString path = folder.filePath(killedFileName(index));
        QDir().mkpath(path.left(path.lastIndexOf(u'/')));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(alpha);
    }
    // The kills land at moments spread over a round: reading, writing beside
    // the files, syncing or renaming.
    for (const int delay : {0, 3, 7, 12, 18, 25, 33, 42, 52, 63}) {
        SCOPED_TRACE(delay);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(replaceChildFolder), folder.path());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=ReplaceKill.*"_s});
        QByteArray said;
        ASSERT_TRUE(waitUntil([&] {
            said += child.readAllStandardOutput();
            return said.contains("round ");
        }));
        QTimer::singleShot(std::chrono::milliseconds(delay), &child, [&] { child.kill(); });
        ASSERT_TRUE(waitUntil([&] { return child.state() == QProcess::NotRunning; }));

        for (int index = 0; index < killedFileCount; ++index) {
            QFile file(folder.filePath(killedFileName(index)));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << index;
            const QByteArray text = file.readAll();
            EXPECT_TRUE(text == alpha || text == omega) << killedFileName(index).toStdString() << " holds "
                                                        << text.size() << " bytes";
        }
    }
}

} // namespace
