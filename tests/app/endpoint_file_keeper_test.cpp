#include "app/endpoint_file_keeper.h"

#include "support/scoped_home.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class EndpointFileTest : public testing::Test {
protected:
    static QByteArray fileBytes()
    {
        QFile file(AgentEndpoint::filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ScopedHome home;
    const AgentEndpoint endpoint{4711, AgentEndpoint::newToken()};
};

// A folder where the file belongs stops the write whoever runs the test, as a
// full or read-only data folder stops it for the user.
TEST_F(EndpointFileTest, AFileThatCannotBeWrittenIsToldAndWrittenOnceItCanBe)
{
    ASSERT_TRUE(QDir().mkpath(AgentEndpoint::filePath()));
    EndpointFileKeeper keeper(endpoint, 20ms);
    ASSERT_TRUE(keeper.problem());
    EXPECT_TRUE(keeper.problem()->contains(AgentEndpoint::filePath())) << qPrintable(*keeper.problem());
    EXPECT_FALSE(AgentEndpoint::load());

    QSignalSpy changed(&keeper, &EndpointFileKeeper::problemChanged);
    ASSERT_TRUE(QDir(AgentEndpoint::filePath()).removeRecursively());
    ASSERT_TRUE(waitUntil([&] { return !keeper.problem(); }));
    EXPECT_EQ(AgentEndpoint::load(), endpoint);
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(EndpointFileTest, AFileAlreadyInPlaceIsLeftAsItIs)
{
    ASSERT_TRUE(AgentEndpoint::write(endpoint.port, endpoint.token));
    const QFileInfo before(AgentEndpoint::filePath());
    EndpointFileKeeper keeper(endpoint, 20ms);
    EXPECT_FALSE(keeper.problem());
    EXPECT_EQ(QFileInfo(AgentEndpoint::filePath()).fileTime(QFile::FileModificationTime),
              before.fileTime(QFile::FileModificationTime));
}

// A run that ends takes away only the file it wrote itself: another run may
// have written its own since, and agents need that one.
TEST_F(EndpointFileTest, OnlyTheRunThatWroteTheFileRemovesIt)
{
    ASSERT_TRUE(AgentEndpoint::write(endpoint.port, endpoint.token));
    const QByteArray others = R"({"port":4712,"token":")" + AgentEndpoint::newToken().toUtf8() + R"("})";
    {
        QFile file(AgentEndpoint::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(others);
    }
    AgentEndpoint::remove();
    EXPECT_EQ(fileBytes().toStdString(), others.toStdString());

    ASSERT_TRUE(AgentEndpoint::write(endpoint.port, endpoint.token));
    AgentEndpoint::remove();
    EXPECT_FALSE(QFile::exists(AgentEndpoint::filePath()));
}

} // namespace
