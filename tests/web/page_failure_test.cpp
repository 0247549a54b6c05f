/*
 * Gives the page a site that fails in one particular way and checks the sentence problem() then
 * holds. Each test waits for a problem to appear, since loads fail asynchronously, and compares
 * the wording the user would read. The last one goes on to retry and follows the page back to a
 * good state.
 */
#include "page_driver.h"
#include "web_sites.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(PageFailure, ARedirectWithoutEndSaysSoAndNothingShows)
{
    WebSites::serve([](const LoopbackHttpServer::Request&) {
        // Every path, /loop included, is sent to /loop, so the chain cannot end.
        return std::optional(LoopbackHttpServer::Answer{.status = 302, .headers = {{"Location", "/loop"}}});
    });
    PageDriver driver(WebSites::local(u"/loop"_s));
    ASSERT_TRUE(waitUntil([&] { return driver.page().problem().has_value(); }));
    EXPECT_EQ(driver.page().problem(),
              u"The site kept sending the page on to another address, round in a circle."_s);
}

TEST(PageFailure, ASiteThatCannotBeReachedIsSaidInTheAppsWords)
{
    // A port nothing listens on: the engine's own name for that never shows.
    QTcpServer closed;
    // With no port given the system picks a free one. Closing the server gives up the port but
    // leaves its number for the address below.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    PageDriver driver(QUrl(u"http://127.0.0.1:%1/"_s.arg(port)));
    ASSERT_TRUE(waitUntil([&] { return driver.page().problem().has_value(); }));
    EXPECT_EQ(driver.page().problem(), u"The site refused the connection."_s);

    WebSites::serve([](const LoopbackHttpServer::Request&) {
        // With an empty body the server offers no error page of its own, so the status has to be
        // put into words.
        return std::optional(LoopbackHttpServer::Answer{.status = 503, .headers = {}, .body = {}});
    });
    PageDriver empty(WebSites::local(u"/down"_s));
    ASSERT_TRUE(waitUntil([&] { return empty.page().problem().has_value(); }));
    EXPECT_EQ(empty.page().problem(), u"The server answered with status 503."_s);
}

TEST(PageFailure, APageThatNeverAnswersIsStoppedAtTheLimitAndSaysSo)
{
    // The server takes the request and never answers.
    WebSites::serve([](const LoopbackHttpServer::Request&) { return std::nullopt; });
    // The short limit replaces the default one, so the test need not sit out a full load timeout.
    PageDriver driver(WebSites::local(u"/stalls"_s), std::chrono::milliseconds(300));
    ASSERT_TRUE(waitUntil([&] { return driver.page().problem().has_value(); }));
    EXPECT_TRUE(driver.page().problem()->contains(u"did not answer"_s));
    // Waited for, not checked at once, because the engine may still be stopping when the problem
    // is already set.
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
    // The address is kept although nothing was ever loaded from it; retry() depends on having one
    // to go back to.
    EXPECT_EQ(driver.page().url(), WebSites::local(u"/flaky"_s));

    refuse = false;
    const int before = requests;
    driver.page().retry();
    // The old problem goes as soon as retry() is called, before the new answer has arrived.
    EXPECT_FALSE(driver.page().problem().has_value());
    ASSERT_TRUE(waitUntil([&] { return driver.page().title() == u"Fine"; }));
    // More requests than before show that the page came from the server and not from something
    // remembered of the failed load.
    EXPECT_GT(requests, before);
    EXPECT_FALSE(driver.page().problem().has_value());
}

} // namespace
