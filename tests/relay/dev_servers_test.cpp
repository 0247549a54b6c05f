// The ports listened on from a checkout, read from the kernel's tables and
// tied to real processes: a child listening in the checkout is found with
// its reach, one in a sibling folder is not.

#include "relay/dev_servers.h"

#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DevServers;
using namespace Qt::StringLiterals;

namespace {

// Each row is parsed below this heading, as in the kernel's file, so the parser must pass over it
// without yielding a socket.
const QByteArray tableHeader = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
                               "timeout inode\n";

// A node child listening on `host` at a port of the system's choice, in `folder`.
class Listener {
public:
    // With -e there is no script file, so process.argv[1] is the first extra argument, the host.
    // The child prints its port from the listen callback, so a line on its output means the socket
    // is open.
    Listener(const QString& folder, const QString& host)
    {
        m_process.setWorkingDirectory(folder);
        m_process.start(u"node"_s, {u"-e"_s, u"require('net').createServer().listen(0, process.argv[1], function () "
                                             "{ console.log(this.address().port) })"_s,
                                    host});
    }
    ~Listener()
    {
        // Waiting after the kill reaps the child before QProcess is destroyed and the temporary
        // folder it works in is removed.
        m_process.kill();
        m_process.waitForFinished();
    }

    // Its port, once it listens.
    int port()
    {
        // The port is read once and kept. If the child prints nothing in time the result stays 0,
        // which the test takes as a failure, and another call would wait again.
        if (m_port == 0 && waitUntil([&] { return m_process.canReadLine(); }))
            m_port = m_process.readLine().trimmed().toInt();
        return m_port;
    }

private:
    QProcess m_process;
    int m_port = 0;
};

} // namespace

// Ports are plain hex, so 1435 is 5173, but IPv4 bytes stand in reverse: 1401A8C0 is 192.168.1.20.
// IPv6 reverses the bytes within each group of four, which makes FFFF0000 the mark of a mapped
// IPv4 address. State 0A means listening, 01 established. The expected values are inode, port and
// whether the socket is reachable from beyond loopback. Malformed or short rows are skipped.
TEST(DevServers, ReadsTheListeningSocketsOfTheKernelsTables)
{
    const struct {
        const char* name;
        QByteArray line;
        QList<Socket> sockets;
    } cases[] = {
        {"IPv4 loopback",
         "   0: 0100007F:1435 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4711 1 0 100 0 0 10 0",
         {{4711, 5173, false}}},
        {"IPv4 wildcard",
         "   1: 00000000:0BB8 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4712 1",
         {{4712, 3000, true}}},
        {"IPv4 network address",
         "   2: 1401A8C0:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4713 1",
         {{4713, 8080, true}}},
        {"IPv6 loopback",
         "   0: 00000000000000000000000001000000:1435 00000000000000000000000000000000:0000 0A 00000000:00000000 "
         "00:00000000 00000000  1000        0 4714 1",
         {{4714, 5173, false}}},
        {"IPv6 wildcard",
         "   1: 00000000000000000000000000000000:1435 00000000000000000000000000000000:0000 0A 00000000:00000000 "
         "00:00000000 00000000  1000        0 4715 1",
         {{4715, 5173, true}}},
        {"IPv4 loopback written as IPv6",
         "   2: 0000000000000000FFFF00000100007F:1435 00000000000000000000000000000000:0000 0A 00000000:00000000 "
         "00:00000000 00000000  1000        0 4716 1",
         {{4716, 5173, false}}},
        {"an established connection",
         "   3: 0100007F:1435 0100007F:C350 01 00000000:00000000 00:00000000 00000000  1000        0 4717 1",
         {}},
        {"an address that is no address",
         "   4: 0100ZZ7F:1435 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4718 1",
         {}},
        {"a line cut short", "   5: 0100007F:1435 00000000:0000 0A", {}},
    };
    for (const auto& [name, line, sockets] : cases)
        EXPECT_EQ(parseTable(tableHeader + line + '\n'), sockets) << name;
}

TEST(DevServers, FindsTheServersListeningFromTheCheckoutWithTheirReach)
{
    if (QStandardPaths::findExecutable(u"node"_s).isEmpty())
        GTEST_SKIP() << "node is not installed";
    QTemporaryDir top;
    QDir(top.path()).mkpath(u"app/web"_s);
    // The name begins with "app" as well, so comparing paths as bare text would wrongly count this
    // sibling as part of the checkout.
    QDir(top.path()).mkpath(u"app2"_s);
    ASSERT_TRUE(QFile::link(top.filePath(u"app"_s), top.filePath(u"linked"_s)));
    Listener local(top.filePath(u"app"_s), u"127.0.0.1"_s);
    Listener wide(top.filePath(u"app/web"_s), u"::"_s);
    Listener sibling(top.filePath(u"app2"_s), u"0.0.0.0"_s);
    // port() returns once the child listens, so these checks also make sure that the sockets exist
    // before servers() looks for them.
    ASSERT_NE(local.port(), 0);
    ASSERT_NE(wide.port(), 0);
    ASSERT_NE(sibling.port(), 0);
    // This process's own listener never counts, wherever it works.
    QTcpServer own;
    ASSERT_TRUE(own.listen(QHostAddress::Any));

    QList<MacLink::Server> expected{{local.port(), u"node"_s, false}, {wide.port(), u"node"_s, true}};
    // The system picks the ports, so which server has the lower one differs from run to run. The
    // result is expected in ascending order of port.
    std::ranges::sort(expected, {}, &MacLink::Server::port);
    EXPECT_EQ(servers(top.filePath(u"app"_s)), expected);
    // A path through a symbolic link must lead to the same servers as the real folder.
    EXPECT_EQ(servers(top.filePath(u"linked"_s)), expected);
    EXPECT_EQ(servers(top.filePath(u"app2"_s)), (QList<MacLink::Server>{{sibling.port(), u"node"_s, true}}));
    const QList<Listening> all = listening();
    // The full list does contain this process's socket, so its absence below comes from servers()
    // leaving it out and not from a failed lookup.
    EXPECT_TRUE(std::ranges::any_of(all, [&](const Listening& record) { return record.port == own.serverPort(); }));
    for (const MacLink::Server& server : servers(QDir::currentPath()))
        EXPECT_NE(server.port, own.serverPort());
}
