/*
 * Loads test pages in the real engine, clicks their links or lets their scripts act, and compares
 * where the page ends and what it handed on with a table of expected outcomes. One parameterised
 * test runs the whole table: it serves the row's page at /start, drives it, and reads the lists
 * the driver kept. Two further tests check which addresses count as signed-in sites and how a
 * frame inside a signed-in page is treated.
 */
#include "page_driver.h"
#include "web/link_policy.h"
#include "web_sites.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Serves `first` at /start and a plain page at every other path, in any host.
void serveStart(const QByteArray& first)
{
    // The page is captured by value because requests arrive after this function has returned.
    WebSites::serve([first](const LoopbackHttpServer::Request& request) {
        if (request.path() == "/start")
            return std::optional(WebSites::html(first));
        return std::optional(WebSites::html("<p>" + request.path() + "</p>", request.path()));
    });
}

struct PolicyCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Empty means /start on the local test server.
    QUrl start;
    QByteArray page;
    // Whether the first link is clicked, or acts by itself (a script).
    bool clicked;
    // The path the page comes to rest on. "/start" says the first link must not move the page, and
    // makes the test click the second link too.
    QString endsAt;
    // Links the user is asked about, in order. The launched links must match this list as well.
    QList<QUrl> asked;
    // Addresses handed to the page's owner instead of being loaded.
    QList<QUrl> left;
};

class LinkPolicyInAPage : public testing::TestWithParam<PolicyCase> {};

TEST_P(LinkPolicyInAPage, GoesWhereThePolicySays)
{
    // The order is fixed: serve before the driver is built, since building it starts the load, and
    // wait for /start before clicking, since a click needs the page in place.
    const PolicyCase& c = GetParam();
    serveStart(c.page);
    PageDriver driver(c.start.isEmpty() ? WebSites::local(u"/start"_s) : c.start);
    ASSERT_TRUE(driver.waitForPath(u"/start"_s)) << driver.page().problem().value_or(QString()).toStdString();
    if (c.clicked) {
        ASSERT_TRUE(driver.click(PageDriver::Half::top));
    }
    // What the first link hands on arrives before the second link is
    // clicked, so the engine never has both in flight.
    ASSERT_TRUE(waitUntil([&] { return driver.asked.size() >= c.asked.size() && driver.left.size() >= c.left.size(); }));
    // A link that does nothing leaves no event to wait for. For FileLinkDoesNothing both lists are
    // empty and the wait above passes at once, so only the arrival at /after shows that the lists
    // checked below are final.
    if (c.endsAt == u"/start") {
        ASSERT_TRUE(driver.click(PageDriver::Half::bottom));
    }
    ASSERT_TRUE(driver.waitForPath(c.endsAt == u"/start" ? u"/after"_s : c.endsAt))
        << driver.page().url().toString().toStdString();
    EXPECT_EQ(driver.asked, c.asked);
    EXPECT_EQ(driver.launched, c.asked); // the stand-in says Open to every question
    EXPECT_EQ(driver.left, c.left);
}

// Starting here makes the page a signed-in one, from which a link to the outside address goes to
// the owner; the same kind of link on a local page simply loads.
const QUrl signedIn(u"https://github.com/start"_s);
const QUrl outside(u"https://elsewhere.test/x"_s);
const QUrl mail(u"mailto:someone@example.com"_s);
const QUrl ourLink(u"tavrin://project/6F9619FF-8B86-D011-B42D-00C04FC964FF"_s);

// A row that ends on /start needs a page made by twoLinks, because the test then clicks the bottom
// half. ScriptPopUpLoadsInThePage can do without links: it is not clicked and ends on /scripted.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkPolicyInAPage,
    testing::Values(
        PolicyCase{"WebLinkLoadsInThePage", {}, twoLinks("/next"), true, u"/next"_s, {}, {}},
        PolicyCase{"MailLinkIsAskedAbout", {}, twoLinks(mail.toEncoded()), true, u"/start"_s, {mail}, {}},
        PolicyCase{"OurOwnLinkIsAskedAbout", {}, twoLinks(ourLink.toEncoded()), true, u"/start"_s, {ourLink}, {}},
        PolicyCase{"FileLinkDoesNothing", {}, twoLinks("file:///etc/hostname"), true, u"/start"_s, {}, {}},
        PolicyCase{"ScriptSendingThePageToOurLinkIsDropped",
                   {},
                   twoLinks("/unused") + "<script>location.href='" + ourLink.toEncoded() + "'</script>",
                   false,
                   u"/start"_s,
                   {},
                   {}},
        PolicyCase{"NewWindowLinkLoadsInThePage", {}, twoLinks("/popup", "_blank"), true, u"/popup"_s, {}, {}},
        PolicyCase{"ScriptPopUpLoadsInThePage",
                   {},
                   "<script>window.open('/scripted')</script>",
                   false,
                   u"/scripted"_s,
                   {},
                   {}},
        PolicyCase{"PageNotSignedInFollowsLinksToSignedInSites",
                   {},
                   twoLinks("https://github.com/next"),
                   true,
                   u"/next"_s,
                   {},
                   {}},
        PolicyCase{"SignedInPageHandsAnOutsideSiteToItsOwner",
                   signedIn,
                   twoLinks(outside.toEncoded()),
                   true,
                   u"/start"_s,
                   {},
                   {outside}},
        PolicyCase{"SignedInPageHandsAnOutsideNewWindowToItsOwner",
                   signedIn,
                   twoLinks(outside.toEncoded(), "_blank"),
                   true,
                   u"/start"_s,
                   {},
                   {outside}},
        PolicyCase{"SignedInPageFollowsItsOwnSubdomains",
                   signedIn,
                   twoLinks("https://gist.github.com/next"),
                   true,
                   u"/next"_s,
                   {},
                   {}}),
    [](const testing::TestParamInfo<PolicyCase>& info) { return std::string(info.param.name); });

TEST(LinkPolicy, KeepsSignInsOnlyForHttpsOnTheSignedInHostsAndTheirSubdomains)
{
    const struct {
        const char* url;
        bool kept;
    } cases[] = {
        {"https://github.com/login", true},
        {"https://GitHub.COM/login", true},
        {"HTTPS://gist.github.com/", true},
        {"https://gitlab.com/", true},
        {"https://my-team.vercel.com/", true},
        {"http://github.com/login", false},
        {"https://notgithub.com/", false},
        {"https://github.com.elsewhere.test/", false},
        {"https://elsewhere.test/github.com", false},
        {"mailto:github.com", false},
    };
    // QUrl lower-cases the scheme and host as it parses, so the mixed-case rows pass. The refused
    // rows each miss one condition: plain http, a name that merely ends in the same letters
    // without a dot before them, the host as the front of a longer name, the host in the path, and
    // an address with no host.
    for (const auto& c : cases)
        EXPECT_EQ(LinkPolicy::isSignedInSite(QUrl(QString::fromLatin1(c.url))), c.kept) << c.url;
}

TEST(LinkPolicy, AFrameOfASignedInPageMakesTheRealRequestToTheOutsideSite)
{
    QList<QByteArray> hosts;
    WebSites::serve([&hosts](const LoopbackHttpServer::Request& request) {
        // Host and path are joined, so "elsewhere.test/frame" can only come from the frame's own
        // request.
        hosts.append(request.headers.value("host") + request.path());
        if (request.path() == "/start")
            return std::optional(WebSites::html("<iframe src='https://elsewhere.test/frame'></iframe>"));
        return std::optional(WebSites::html("frame"));
    });
    PageDriver driver(QUrl(u"https://github.com/start"_s));
    ASSERT_TRUE(waitUntil([&] { return hosts.contains("elsewhere.test/frame"); }));
    // A frame's outside address does not count as the page leaving: the owner hears nothing, and
    // the page still keeps its sign-ins.
    EXPECT_TRUE(driver.left.isEmpty());
    EXPECT_EQ(driver.page().signIn(), LinkPolicy::SignIn::kept);
}

} // namespace
