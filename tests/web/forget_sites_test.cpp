/*
 * Signs in to three hosts through real pages, forgets one of them, and reads from later requests
 * which sign-ins are left. The test server is the witness: it notes the Cookie header of each
 * request under the request's host, and a visit loads a page and reads that note back.
 */
#include "page_driver.h"
#include "web/web_engine.h"
#include "web_sites.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Pages of the signed-in hosts share the app's store; forgetting a host
// removes its sign-in and its subdomains', and nobody else's.
TEST(ForgetSites, SignsTheBrowserOutOfTheHostAndItsSubdomainsOnly)
{
    QHash<QByteArray, QByteArray> sent;
    WebSites::serve([&sent](const LoopbackHttpServer::Request& request) {
        const QByteArray host = request.headers.value("host");
        sent.insert(host, request.headers.value("cookie"));
        // The cookie names no Domain, so it belongs to the exact host: docs.github.com holds a
        // sign-in of its own, and forgetting github.com has to remove both.
        if (request.path() == "/sign-in")
            return std::optional(LoopbackHttpServer::Answer{
                .status = 200,
                .headers = {{"Content-Type", "text/html"},
                            {"Cache-Control", "no-store"},
                            {"Set-Cookie", "session=" + host + "; Path=/; Secure"}},
                .body = "<p>Signed in</p>"});
        return std::optional(WebSites::html("<p>" + request.path() + "</p>"));
    });
    const QList<QByteArray> hosts{"github.com", "docs.github.com", "gitlab.com"};
    const auto visit = [&sent](const QByteArray& host, const QString& path) {
        // Dropping the earlier note makes the wait below end on this visit's request and not on an
        // older one.
        sent.remove(host);
        PageDriver driver(QUrl(u"https://"_s + QString::fromLatin1(host) + path));
        EXPECT_TRUE(waitUntil([&] { return sent.contains(host); })) << host.toStdString();
        return sent.value(host);
    };
    for (const QByteArray& host : hosts) {
        visit(host, u"/sign-in"_s);
        ASSERT_EQ(visit(host, u"/check"_s), "session=" + host) << "signed in to " << host.toStdString();
    }

    bool done = false;
    WebEngine::forgetSites(WebEngine::processRunsAsRoot, {u"github.com"_s}, [&done] { done = true; });
    // The forgetting reports back through the callback; a visit made sooner could still send the
    // old cookie.
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(visit("github.com", u"/check"_s), QByteArray());
    EXPECT_EQ(visit("docs.github.com", u"/check"_s), QByteArray());
    EXPECT_EQ(visit("gitlab.com", u"/check"_s), "session=gitlab.com");
}

} // namespace
