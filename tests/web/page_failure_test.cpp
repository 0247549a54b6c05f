#include "page_driver.h"
#include "web_sites.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(PageFailure, ARedirectWithoutEndSaysSoAndNothingShows)
{
    WebSites::serve([](const LoopbackHttpServer::Request&) {
        return std::optional(LoopbackHttpServer::Answer{.status = 302, .headers = {{"Location", "/loop"}}});
    });
    PageDriver driver(WebSites::local(u"/loop"_s));
    ASSERT_TRUE(waitUntil([&] { return driver.page().problem().has_value(); }));
    EXPECT_TRUE(driver.page().problem()->contains(u"REDIRECT"_s)) << driver.page().problem()->toStdString();
}

TEST(PageFailure, APageThatNeverAnswersIsStoppedAtTheLimitAndSaysSo)
{
    // The server takes the request and never answers.
    WebSites::serve([](const LoopbackHttpServer::Request&) { return std::nullopt; });
    PageDriver driver(WebSites::local(u"/stalls"_s), std::chrono::milliseconds(300));
    ASSERT_TRUE(waitUntil([&] { return driver.page().problem().has_value(); }));
    EXPECT_TRUE(driver.page().problem()->contains(u"did not answer"_s));
    EXPECT_TRUE(waitUntil([&] { return !driver.page().isLoading(); }));
}

TEST(PageFailure, TryingAgainAfterAFirstLoadThatFailedLoadsTheFirstAddressAnew)
{
    bool refuse = true;
    int requests = 0;
    WebSites::serve([&](const LoopbackHttpServer::Request&) {
        ++requests;
        if (refuse)
            return std::optional(LoopbackHttpServer::Answer{.status = 302, .headers = {{"Location", "/flaky"}}});
        return std::optional(WebSites::html("fine", "Fine"));
    });
    PageDriver driver(WebSites::local(u"/flaky"_s));
    ASSERT_TRUE(waitUntil([&] { return driver.page().problem().has_value(); }));
    EXPECT_EQ(driver.page().url(), WebSites::local(u"/flaky"_s));

    refuse = false;
    const int before = requests;
    driver.page().retry();
    EXPECT_FALSE(driver.page().problem().has_value());
    ASSERT_TRUE(waitUntil([&] { return driver.page().title() == u"Fine"; }));
    EXPECT_GT(requests, before);
    EXPECT_FALSE(driver.page().problem().has_value());
}

} // namespace
