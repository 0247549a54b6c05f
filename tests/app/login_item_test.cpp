/*
 * Switches the autostart entry on and off in a scoped home, and checks how a login start is told
 * from its arguments.
 */
#include "app/login_item.h"

#include "support/scoped_home.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(LoginItem, TheAutostartEntryStartsThisProgramMarkedAsALoginStart)
{
    ScopedHome home;
    EXPECT_FALSE(LoginItem::isEnabled());
    // The space and the quotes in this path test the escaping: the Exec line must wrap the whole
    // path in quotes and put a backslash before the inner ones.
    ASSERT_TRUE(LoginItem::setEnabled(true, QStringLiteral("/opt/my \"apps\"/tavrin")));
    EXPECT_TRUE(LoginItem::isEnabled());
    EXPECT_TRUE(LoginItem::entryPath().startsWith(home.path(QStringLiteral("config/autostart/"))));
    QFile entry(LoginItem::entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("Exec=\"/opt/my \\\"apps\\\"/tavrin\" --at-login\n"));

    ASSERT_TRUE(LoginItem::setEnabled(false, QString()));
    EXPECT_FALSE(LoginItem::isEnabled());
    EXPECT_TRUE(LoginItem::setEnabled(false, QString())); // nothing to remove is no failure

    EXPECT_TRUE(LoginItem::launchedAtLogin({QStringLiteral("tavrin"), QStringLiteral("--at-login")}));
    EXPECT_FALSE(LoginItem::launchedAtLogin({QStringLiteral("--at-login")})); // the program path is no argument
}

} // namespace
