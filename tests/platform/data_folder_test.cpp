#include "platform/data_folder.h"

#include "support/scoped_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

TEST(DataFolderTest, MakesTheFolderInTheDataHomeWithItsMissingParentsPrivate)
{
    ScopedHome home;
    home.set("XDG_DATA_HOME", home.path("deep/share"));

    const QString folder = dataFolder();

    EXPECT_EQ(folder, home.path("deep/share/com.brindlecove.Tavrin"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(home.path("deep")), 0700u);
    EXPECT_EQ(modeOf(home.path("deep/share")), 0700u);
}

TEST(DataFolderTest, FallsBackToLocalShareUnderHomeWhenTheDataHomeIsEmpty)
{
    ScopedHome home;
    home.set("XDG_DATA_HOME", QString());

    EXPECT_EQ(dataFolder(), home.path(".local/share/com.brindlecove.Tavrin"));
    EXPECT_TRUE(QFileInfo(home.path(".local/share/com.brindlecove.Tavrin")).isDir());
}

TEST(DataFolderTest, LooksThePlaceUpAndMakesTheFolderAgainOnEveryCall)
{
    ScopedHome home;
    const QString first = dataFolder();
    ASSERT_TRUE(QDir(first).removeRecursively());

    EXPECT_TRUE(QFileInfo(dataFolder()).isDir());

    home.set("XDG_DATA_HOME", home.path("other"));
    EXPECT_EQ(dataFolder(), home.path("other/com.brindlecove.Tavrin"));
}

TEST(DataFolderTest, LeavesAnExistingFolderAndItsContentsAlone)
{
    ScopedHome home;
    ASSERT_TRUE(QDir().mkpath(home.path("data/com.brindlecove.Tavrin")));
    QFile kept(home.path("data/com.brindlecove.Tavrin/default.store"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();

    dataFolder();

    EXPECT_TRUE(kept.exists());
}

TEST(DataFolderTest, GivesThePlaceEvenWhenTheFolderCannotBeMade)
{
    ScopedHome home;
    QFile blocker(home.path("data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the data home should be
    blocker.close();

    EXPECT_EQ(dataFolder(), home.path("data/com.brindlecove.Tavrin"));
    EXPECT_FALSE(QFileInfo::exists(home.path("data/com.brindlecove.Tavrin")));
}

} // namespace
