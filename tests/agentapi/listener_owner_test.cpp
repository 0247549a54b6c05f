#include "agentapi/mcp/listener_owner.h"

#include "support/case_name.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

const QByteArray tcpHeader =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

// One line of the table: local address, state and owner; the rest as the kernel writes it.
QByteArray row(const QByteArray& local, const QByteArray& state, const QByteArray& uid)
{
    return "   0: " + local + " 00000000:0000 " + state + " 00000000:00000000 00:00000000 00000000  " + uid +
           "        0 81234 1 0000000000000000 100 0 0 10 0\n";
}

struct OwnerCase {
    std::string name;
    QByteArray table;
    bool owned;
};

class ListenerOwnerTable : public testing::TestWithParam<OwnerCase> {};

// Port 8080 is 1F90; our user is 1000.
TEST_P(ListenerOwnerTable, OnlyOurOwnListenersPass)
{
    EXPECT_EQ(ListenerOwner::isOwnedBy(GetParam().table, 8080, 1000), GetParam().owned);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ListenerOwnerTable,
    testing::Values(OwnerCase{"OursOnLoopback", tcpHeader + row("0100007F:1F90", "0A", "1000"), true},
                    OwnerCase{"AnotherUsersOnLoopback", tcpHeader + row("0100007F:1F90", "0A", "1001"), false},
                    OwnerCase{"AnotherUsersOnEveryAddress", tcpHeader + row("00000000:1F90", "0A", "0"), false},
                    OwnerCase{"OursBesideAnotherUsersOnIPv6",
                              tcpHeader + row("0100007F:1F90", "0A", "1000") +
                                  row("00000000000000000000000000000000:1F90", "0A", "1001"),
                              false},
                    OwnerCase{"OursOnIPv6Loopback",
                              tcpHeader + row("00000000000000000000000001000000:1F90", "0A", "1000"), true},
                    OwnerCase{"ConnectionsOfOthersDoNotCount",
                              tcpHeader + row("0100007F:1F90", "01", "1001") + row("0100007F:1F90", "0A", "1000") +
                                  row("0100007F:1F90", "06", "1002"),
                              true},
                    OwnerCase{"OnlyAnotherPort", tcpHeader + row("0100007F:1F91", "0A", "1000"), false},
                    OwnerCase{"OnlyAConnection", tcpHeader + row("0100007F:1F90", "01", "1000"), false},
                    OwnerCase{"UnreadableOwner", tcpHeader + row("0100007F:1F90", "0A", "x"), false},
                    OwnerCase{"HeaderOnly", tcpHeader, false}, OwnerCase{"Empty", "", false}),
    CaseName());

} // namespace

TEST(ListenerOwnerOnThisMachine, OurLoopbackListenerIsOursUntilItCloses)
{
    for (const QHostAddress& address :
         {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}) {
        QTcpServer listener;
        ASSERT_TRUE(listener.listen(address, 0)) << listener.errorString().toStdString();
        const quint16 port = listener.serverPort();
        EXPECT_TRUE(ListenerOwner::isOurs(port)) << address.toString().toStdString();
        listener.close();
        EXPECT_FALSE(ListenerOwner::isOurs(port));
    }
}
