#include "web/install_address.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(InstallAddress, IsBuiltOnlyFromAPlainSlug)
{
    EXPECT_EQ(InstallAddress::onGitHub(u"tavrin-bench-2"_s).value(),
              QUrl(u"https://github.com/apps/tavrin-bench-2/installations/new"_s));
    for (const QString& slug : {u""_s, u"../../settings"_s, u"app/x"_s, u"app?next=https://elsewhere.test"_s,
                                u"app#x"_s, u"app%2Fx"_s, u"app x"_s, u"app\nx"_s, u"äpp"_s, u"app.x"_s})
        EXPECT_FALSE(InstallAddress::onGitHub(slug).has_value()) << slug.toStdString();
}

} // namespace
