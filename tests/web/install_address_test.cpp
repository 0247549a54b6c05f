/*
 * Checks the installation address built from a host's web address and an app's slug: what is kept
 * of the base, and which slugs give no address at all.
 */
#include "web/install_address.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(InstallAddress, IsBuiltOnlyFromAPlainSlugOnGitHubsHost)
{
    const QUrl github(u"https://github.com/"_s);
    EXPECT_EQ(InstallAddress::onGitHub(github, u"tavrin-bench-2"_s),
              QUrl(u"https://github.com/apps/tavrin-bench-2/installations/new"_s));
    // Only the web address's place is kept: its own path and query go.
    EXPECT_EQ(InstallAddress::onGitHub(QUrl(u"https://ghe.example:8443/base?x=1"_s), u"app"_s),
              QUrl(u"https://ghe.example:8443/apps/app/installations/new"_s));
    // Pasted in as they are, several of these would leave the path, add a segment or begin a query
    // or fragment; they are refused outright, not escaped.
    for (const QString& slug : {u""_s, u"../../settings"_s, u"app/x"_s, u"app?next=https://elsewhere.test"_s,
                                u"app#x"_s, u"app%2Fx"_s, u"app x"_s, u"app\nx"_s, u"äpp"_s, u"app.x"_s})
        EXPECT_FALSE(InstallAddress::onGitHub(github, slug).has_value()) << slug.toStdString();
}

} // namespace
