#include "platform/home_shortened.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(HomeShortened, NamesTheHomeFolderWithATilde)
{
    const QString home = QDir::homePath();
    EXPECT_EQ(homeShortened(home + u"/src/kiln"_s), u"~/src/kiln"_s);
    EXPECT_EQ(homeShortened(home), u"~"_s);
    EXPECT_EQ(homeShortened(u"/srv/kiln"_s), u"/srv/kiln"_s);
    // A folder beside the home folder whose name starts the same is not in it.
    EXPECT_EQ(homeShortened(home + u"2/kiln"_s), home + u"2/kiln"_s);
}
