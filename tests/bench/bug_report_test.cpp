/*
 * Checks the bug report from the form to the request: what may be sent, how the text is put
 * together, and how an answer or a failure is shown. BugReport holds the form and composes the
 * message, ContactClient posts it through an HTTPTransport, and ContactStandIn is a server that
 * records requests and can be told what to answer. Sending is asynchronous, so the tests wait
 * until isSending() is false and then read sentTo() for success or problem() for failure. Where
 * the form does not matter, they use ContactClient or BugReport's static functions directly.
 */
#include "app/app_wide.h"
#include "bench/bug_report.h"
#include "bench/contact_client.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "support/contact_stand_in.h"
#include "support/wait_until.h"

#include <QJsonObject>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace {

const QString versions = QStringLiteral("Tavrin 1.0 (7) on Debian GNU/Linux 12 (bookworm)");

// Each line opens with its own index and is padded with `fill`, so no two are equal: lines(2000,
// 100) runs from 0xxx... to 1999x..., each 100 characters long. An index longer than `width` is
// not cut, as leftJustified() only pads by default.
QStringList lines(int count, int width, QChar fill = u'x')
{
    QStringList result;
    for (int i = 0; i < count; ++i)
        result.append(QString::number(i).leftJustified(width, fill));
    return result;
}

// A session that answers every ask for its token the same way.
BugReport::TokenSource tokenOf(std::expected<QString, ContactError> token)
{
    // The answer comes within the call, before the asker has returned. The token is held by value,
    // so the source can be asked again for a later send.
    return [token](const QObject*, BugReport::TokenDone done) { done(token); };
}

// The order of the members matters: they are built from ones above them, and `report` comes last
// so that it is destroyed first, while the client and the counter it uses still exist.
class BugReportTest : public testing::Test {
protected:
    // With a description in place, a test only has to add a name and an address, or an account,
    // before it can send.
    BugReportTest() { report.setDescription(QStringLiteral("The board froze.")); }

    // Fills in the sender only; an account set earlier stays set.
    void signOutWith(const QString& name, const QString& email)
    {
        report.setName(name);
        report.setEmail(email);
    }

    // Sends and waits until the send has ended either way.
    void sendAndWait()
    {
        report.send();
        // The send must still be under way when send() returns, even where the token source fails
        // at once. This also catches a form that refused to send, for which the wait below would
        // pass straight away. A failed assertion leaves only this helper, so the calling test goes
        // on.
        ASSERT_TRUE(report.isSending());
        ASSERT_TRUE(waitUntil([this] { return !report.isSending(); }));
    }

    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    AppWide wide{defaults};
    ContactStandIn server;
    ContactClient client{server.baseAddress(), wide.transport()};
    // Counts the reads, and the number goes into the log's only line, so a test can tell a log
    // loaded for the preview from one read for the send. Being atomic, the count holds whichever
    // thread does the reading.
    std::atomic<int> logReads = 0;
    BugReport report{wide, client, versions, [this] {
                         const int read = ++logReads;
                         return QStringList{QStringLiteral("read %1").arg(read)};
                     }};
};

} // namespace

TEST(BugReportCompose, TheTextEndsWithTheVersionsAndWhatFitsOfTheLog)
{
    // The cases pass the description with blanks around it, so this head also shows that both ends
    // are trimmed before the dash and the versions are added.
    const QString head = QStringLiteral("It broke.\n\n\u2014\n") + versions;
    struct Case {
        const char* name;
        std::optional<QStringList> log;
        QString expected;
    };
    // As long as the whole text may be, so it cannot fit once the head is there too. The lines
    // kept are an unbroken run up to the newest, so the short older line is not sent in its place.
    const QString tooLong(BugReport::textLimit, u'y');
    // A missing log and an empty one give the same text, without a heading for the log.
    const Case cases[] = {
        {"no log", std::nullopt, head},
        {"an empty log", QStringList{}, head},
        {"a log that fits whole", QStringList{"a", "b"}, head + QStringLiteral("\n\nThis run's log:\na\nb")},
        {"a newest line over the budget, though older ones would fit", QStringList{"short", tooLong},
         head + QStringLiteral("\n\nThis run's log: too long to send with this.\n")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BugReport::compose(QStringLiteral("  \n It broke.\n\t"), versions, c.log), c.expected) << c.name;
}

TEST(BugReportCompose, ALongLogKeepsItsNewestLinesUnderTheLimitAndCountsTheRest)
{
    // With their line breaks these come to about 202,000 characters, more than a report can hold,
    // so some lines have to be left out.
    const QStringList log = lines(2000, 100);
    const QString text = BugReport::compose(QStringLiteral("Short."), versions, log);
    EXPECT_LE(text.size(), BugReport::textLimit);
    const qsizetype header = text.indexOf(QStringLiteral("This run's log, its last "));
    ASSERT_GE(header, 0);
    const QString counts = text.mid(header).section(u'\n', 0, 0);
    // Splitting at everything that is not a digit leaves the heading's two numbers, the lines kept
    // and the lines left out. Reading them back keeps the test independent of the exact limit.
    const QStringList numbers = counts.split(QRegularExpression(QStringLiteral("\\D+")), Qt::SkipEmptyParts);
    ASSERT_EQ(numbers.size(), 2) << counts.toStdString();
    const int kept = numbers[0].toInt();
    EXPECT_EQ(kept + numbers[1].toInt(), 2000);
    EXPECT_EQ(counts,
              QStringLiteral("This run's log, its last %1 lines (%2 earlier left out):").arg(kept).arg(2000 - kept));
    // The newest lines, oldest first, and the text ends with the last of them.
    EXPECT_TRUE(text.endsWith(log.last()));
    EXPECT_TRUE(text.contains(log[2000 - kept] + u'\n' + log[2001 - kept]));
    EXPECT_FALSE(text.contains(log[1999 - kept]));
    // One more line of the same width would not have fitted.
    EXPECT_GT(text.size() + 101, BugReport::textLimit - BugReport::headerReserve);
}

TEST(BugReportEmail, ChecksTheShapeOfAnAddress)
{
    // In these rows the domain needs a dot with something on both sides, so "example.org." passes
    // despite its last dot, while "example." and ".org" do not. The two long rows bracket the
    // greatest length: 310 + 9 = 319 characters pass and 312 + 9 = 321 do not.
    const std::pair<QString, bool> cases[] = {
        {"ada@example.org", true},
        {"ada@mail.example.org", true},
        {"ada@example.org.", true},
        {"ada@@example.org", false},
        {"ada@exa@mple.org", false},
        {"ada lovelace@example.org", false},
        {"@example.org", false},
        {"ada@example", false},
        {"ada@.org", false},
        {"ada@example.", false},
        {"", false},
        {QString(310, u'a') + QStringLiteral("@exam.ple"), true},
        {QString(312, u'a') + QStringLiteral("@exam.ple"), false},
    };
    for (const auto& [address, valid] : cases)
        EXPECT_EQ(BugReport::isValidEmail(address), valid) << address.toStdString();
}

TEST_F(BugReportTest, SendIsAllowedByTheRulesOfTheForm)
{
    struct Case {
        const char* name;
        QString description;
        QString m_name;
        QString email;
        bool signedIn;
        bool allowed;
    };
    const QString atLimit(BugReport::descriptionLimit, u'a');
    // A QString counts UTF-16 units and this character takes two, so the text has descriptionLimit
    // - 1 + 2 units. That is one over the limit, though a reader would count exactly
    // descriptionLimit characters.
    const QString nonBmp = QString(BugReport::descriptionLimit - 1, u'a') + QStringLiteral("\U0001F41B");
    const Case cases[] = {
        {"a full form", "It broke.", "Ada", "ada@example.org", false, true},
        {"only blanks", " \n\t \n", "Ada", "ada@example.org", false, false},
        {"exactly the limit", atLimit, "Ada", "ada@example.org", false, true},
        {"one over the limit", atLimit + u'a', "Ada", "ada@example.org", false, false},
        {"a character outside the basic plane counts two", nonBmp, "Ada", "ada@example.org", false, false},
        {"a blank name", "It broke.", "  ", "ada@example.org", false, false},
        {"an address with spaces around it", "It broke.", "Ada", "  ada@example.org ", false, true},
        {"a broken address", "It broke.", "Ada", "ada@example", false, false},
        {"signed in, no name or address", "It broke.", "", "", true, true},
        {"signed in, over the limit", atLimit + u'a', "", "", true, false},
    };
    // One report serves all the rows, so each row sets every field again and clears the account
    // when it is signed out. Otherwise it would inherit what the row before left.
    for (const Case& c : cases) {
        report.setDescription(c.description);
        report.setName(c.m_name);
        report.setEmail(c.email);
        report.setAccount(c.signedIn ? std::optional(tokenOf(QStringLiteral("t")))
                                     : std::nullopt);
        EXPECT_EQ(report.canSend(), c.allowed) << c.name;
    }
}

TEST_F(BugReportTest, TheCountNamesTheLimitOnceTheDescriptionNearsIt)
{
    // A description exactly at the threshold still shows no count. One character more and the
    // count appears, giving the length typed and not the room left.
    report.setDescription(QString(BugReport::countThreshold, u'a'));
    EXPECT_EQ(report.characterCount(), std::nullopt);
    report.setDescription(QString(BugReport::countThreshold + 1, u'a'));
    EXPECT_EQ(report.characterCount(), BugReport::countThreshold + 1);
}

TEST_F(BugReportTest, ADescriptionOverTheLimitIsNeverSent)
{
    signOutWith(QStringLiteral("Ada"), QStringLiteral("ada@example.org"));
    report.setDescription(QString(BugReport::descriptionLimit + 1, u'a'));
    // send() applies the rules of the form itself: with a description that is too long it returns
    // without starting.
    report.send();
    EXPECT_FALSE(report.isSending());
    // A barrier: a report that is allowed goes out and is the only one the server sees.
    report.setDescription(QString(BugReport::descriptionLimit, u'a'));
    sendAndWait();
    ASSERT_EQ(server.requests().size(), 1);
    // The streamed text is evaluated only when the check fails, which is just when problem() holds
    // a value to read.
    EXPECT_EQ(report.problem(), std::nullopt) << report.problem()->toStdString();
    EXPECT_TRUE(server.requests()[0]
                    .json.value(QStringLiteral("message"))
                    .toString()
                    .startsWith(QString(BugReport::descriptionLimit, u'a')));
}

TEST_F(BugReportTest, TheLongestDescriptionWithAFullLogStaysWithinTheServersLimit)
{
    // Uses a report of its own because the fixture's log has a single short line and would not
    // press on the limit.
    BugReport busy(wide, client, versions, [] { return lines(2000, 100); });
    busy.setName(QStringLiteral("Ada"));
    busy.setEmail(QStringLiteral("ada@example.org"));
    busy.setDescription(QString(BugReport::descriptionLimit, u'a'));
    busy.send();
    ASSERT_TRUE(waitUntil([&busy] { return !busy.isSending(); }));
    // An address here means the server took the message. The check of the text below then shows
    // that the longest description still leaves room for some of the log.
    EXPECT_EQ(busy.sentTo(), QStringLiteral("ada@example.org"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0]
                    .json.value(QStringLiteral("message"))
                    .toString()
                    .contains(QStringLiteral("This run's log")));
}

TEST_F(BugReportTest, SignedOutTheRequestNamesTheSenderAndCarriesTheFreshLog)
{
    signOutWith(QStringLiteral(" Ada "), QStringLiteral("  ada@example.org "));
    report.loadLog();
    // The log is loaded asynchronously, and this first read is the one the preview shows. Sending
    // reads the log again, so the request further down carries read 2.
    ASSERT_TRUE(waitUntil([this] { return report.log().has_value(); }));
    EXPECT_TRUE(report.message().endsWith(QStringLiteral("This run's log:\nread 1")));
    sendAndWait();

    ASSERT_EQ(server.requests().size(), 1);
    const ContactStandIn::Request& request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/contact");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_EQ(request.headers.value("accept"), "application/json");
    EXPECT_FALSE(request.headers.contains("authorization"));
    EXPECT_EQ(request.json.value(QStringLiteral("topic")).toString(), QStringLiteral("bug"));
    EXPECT_EQ(request.json.value(QStringLiteral("path")).toString(), QStringLiteral("linux: Help \u25B8 Report a Bug"));
    // Name and address were typed with blanks around them; the request, and sentTo() below, hold
    // the trimmed form.
    EXPECT_EQ(request.json.value(QStringLiteral("name")).toString(), QStringLiteral("Ada"));
    EXPECT_EQ(request.json.value(QStringLiteral("email")).toString(), QStringLiteral("ada@example.org"));
    EXPECT_EQ(request.json.value(QStringLiteral("message")).toString(),
              QStringLiteral("The board froze.\n\n\u2014\n") + versions +
                  QStringLiteral("\n\nThis run's log:\nread 2"));
    EXPECT_EQ(report.sentTo(), QStringLiteral("ada@example.org"));
}

TEST_F(BugReportTest, WithoutTheLogTheTextEndsWithTheVersions)
{
    signOutWith(QStringLiteral("Ada"), QStringLiteral("ada@example.org"));
    report.setIncludesLog(false);
    EXPECT_EQ(report.message(), QStringLiteral("The board froze.\n\n\u2014\n") + versions);
    // This test never loads the log, so the preview shows a placeholder under the heading.
    report.setIncludesLog(true);
    EXPECT_TRUE(report.message().endsWith(QStringLiteral("This run's log:\nThe log is still being read.")));
}

TEST_F(BugReportTest, SignedInTheRequestCarriesTheTokenAndTheReplyGoesToTheAccount)
{
    server.setToken("session-1", ContactStandIn::Token::accepted);
    report.setAccount(tokenOf(QStringLiteral("session-1")));
    // The first round has no sync email, so the report falls back on general wording; the second
    // names the address. That address only changes what the sender is told, as neither request
    // carries an email.
    for (const std::optional<QString>& syncEmail :
         {std::optional<QString>(), std::optional(QStringLiteral("me@x.io"))}) {
        wide.setSyncEmail(syncEmail);
        // Leaves the sent state of the round before and empties the description, which is why a
        // new one is set before the next send.
        report.reportAnother();
        report.setDescription(QStringLiteral("Again."));
        sendAndWait();
        EXPECT_EQ(report.sentTo(), syncEmail.value_or(QStringLiteral("your account's address")));
    }
    ASSERT_EQ(server.requests().size(), 2);
    for (const ContactStandIn::Request& request : server.requests()) {
        EXPECT_EQ(request.headers.value("authorization"), "Bearer session-1");
        EXPECT_FALSE(request.json.contains(QStringLiteral("name")));
        EXPECT_FALSE(request.json.contains(QStringLiteral("email")));
    }
}

TEST_F(BugReportTest, RefusalsShowTheAccountsMessageAndKeepEverythingTyped)
{
    struct Case {
        const char* name;
        // Prepares the server, the account or both for one row. A row that leaves the account
        // alone is sent signed out, under the name and address the loop fills in.
        std::function<void(ContactStandIn&, BugReport&)> arrange;
        QString message;
    };
    const Case cases[] = {
        {"a session waiting for its code",
         [](ContactStandIn& s, BugReport& r) {
             s.setToken("waits", ContactStandIn::Token::waitsForCode);
             r.setAccount(tokenOf(QStringLiteral("waits")));
         },
         QStringLiteral("Enter the 6-digit code from your authenticator app to finish signing in.")},
        {"a token the service does not know",
         [](ContactStandIn&, BugReport& r) { r.setAccount(tokenOf(QStringLiteral("stale"))); },
         QStringLiteral("Tavrin would not accept the sign-in. If it was deployed before the bearer-token change, it "
                        "only reads cookies.")},
        {"a session that cannot give a token",
         [](ContactStandIn&, BugReport& r) {
             // The token source itself fails in this row, and the text of its error is shown
             // unchanged.
             r.setAccount(tokenOf(std::unexpected(
                 ContactError{ContactError::Kind::transport, 0, QStringLiteral("No session.")})));
         },
         QStringLiteral("No session.")},
        {"a server error with an error text",
         [](ContactStandIn& s, BugReport&) { s.answerNext(500, R"({"error":"mail relay down"})"); },
         QStringLiteral("Supabase replied 500: mail relay down")},
        {"a server error without one",
         [](ContactStandIn& s, BugReport&) { s.answerNext(502, "<html>bad gateway</html>"); },
         QStringLiteral("Supabase replied 502.")},
    };
    for (const Case& c : cases) {
        // The account is cleared before `arrange` runs, so one set there stands for its own row
        // and does not reach the next. The description is not set again between rows, so each
        // check of it also covers the refusals before.
        report.setAccount(std::nullopt);
        signOutWith(QStringLiteral("Ada"), QStringLiteral("ada@example.org"));
        c.arrange(server, report);
        sendAndWait();
        EXPECT_EQ(report.problem(), c.message) << c.name;
        EXPECT_EQ(report.sentTo(), std::nullopt) << c.name;
        EXPECT_EQ(report.description(), QStringLiteral("The board froze.")) << c.name;
    }
}

TEST_F(BugReportTest, TheFourthMessageInARowIsRateLimitedAndTheNextSendClearsTheMessage)
{
    signOutWith(QStringLiteral("Ada"), QStringLiteral("ada@example.org"));
    // reportAnother() empties the description, and a blank one cannot be sent, so it is typed
    // again in each round. After the loop the server has taken as many messages as it allows, and
    // it refuses the next.
    for (int i = 0; i < ContactStandIn::messagesTaken; ++i) {
        sendAndWait();
        ASSERT_TRUE(report.sentTo().has_value()) << i;
        report.reportAnother();
        report.setDescription(QStringLiteral("The board froze."));
    }
    sendAndWait();
    EXPECT_EQ(report.problem(),
              QStringLiteral("Tavrin takes three messages every ten minutes. Try again in a few minutes."));
    EXPECT_EQ(report.name(), QStringLiteral("Ada"));
    EXPECT_EQ(report.email(), QStringLiteral("ada@example.org"));
    EXPECT_TRUE(report.includesLog());

    // The old message goes as soon as a new send starts, before any answer has come. The wait then
    // lets that send end before the fixture is torn down.
    report.send();
    EXPECT_EQ(report.problem(), std::nullopt);
    ASSERT_TRUE(waitUntil([this] { return !report.isSending(); }));
}

TEST_F(BugReportTest, ANetworkFailureKeepsTheText)
{
    signOutWith(QStringLiteral("Ada"), QStringLiteral("ada@example.org"));
    // The client keeps the address it was built with, where nothing listens any more, so the send
    // fails without a reply.
    server.close();
    sendAndWait();
    ASSERT_TRUE(report.problem().has_value());
    EXPECT_FALSE(report.problem()->isEmpty());
    EXPECT_EQ(report.sentTo(), std::nullopt);
    EXPECT_EQ(report.description(), QStringLiteral("The board froze."));
    // The failed send must leave the form ready, so that the same report can be tried again.
    EXPECT_TRUE(report.canSend());
}

// A message that got no answer says why in the app's words, by what kept it
// from the service, never in the network layer's.
TEST(ContactClientReach, WhatKeptAMessageFromTheServiceIsSaidInTheAppsWords)
{
    // Accepts each connection and closes it without a reply. It runs on this thread's event loop,
    // so it gets its turn only while the test waits.
    QTcpServer hangsUp;
    ASSERT_TRUE(hangsUp.listen(QHostAddress::LocalHost));
    QObject::connect(&hangsUp, &QTcpServer::newConnection, &hangsUp, [&hangsUp] {
        while (QTcpSocket* socket = hangsUp.nextPendingConnection()) {
            socket->close();
            socket->deleteLater();
        }
    });
    // Listening first makes the system pick a free port; closing again leaves a port number on
    // which nothing listens.
    QTcpServer nobody;
    ASSERT_TRUE(nobody.listen(QHostAddress::LocalHost));
    const quint16 closedPort = nobody.serverPort();
    nobody.close();
    const auto local = [](quint16 port) { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)); };

    struct Case {
        const char* name;
        QUrl base;
        QString message;
    };
    // The rows fail at three stages. The ending .invalid is reserved and does not resolve, so the
    // first fails at name lookup, the second at connecting, and the third once connected.
    const Case cases[] = {
        {"a host no one knows", QUrl(QStringLiteral("http://tavrin-contact.invalid/")),
         QStringLiteral("No connection: Tavrin could not reach its service. Check that this computer is online, then "
                        "try again.")},
        {"a port no one listens on", local(closedPort),
         QStringLiteral("Tavrin's service refused the connection. Try again in a few minutes.")},
        {"a server that hangs up", local(hangsUp.serverPort()),
         QStringLiteral("Tavrin's service did not answer. Try again in a few minutes.")},
    };
    HTTPTransport transport;
    for (const Case& c : cases) {
        ContactClient client(c.base, transport);
        // There are two layers: the optional stays empty until the callback has run, and the
        // expected inside it then tells success from failure.
        std::optional<std::expected<void, ContactError>> outcome;
        client.send({.topic = QStringLiteral("bug"),
                     .message = QStringLiteral("The board froze."),
                     .path = QStringLiteral("test"),
                     .sender = ContactClient::Sender{QStringLiteral("Ada"), QStringLiteral("ada@example.org")}},
                    std::nullopt, [&outcome](std::expected<void, ContactError> result) { outcome = result; });
        ASSERT_TRUE(waitUntil([&outcome] { return outcome.has_value(); })) << c.name;
        ASSERT_FALSE(outcome->has_value()) << c.name;
        EXPECT_EQ(outcome->error().message(), c.message) << c.name;
    }
}

TEST_F(BugReportTest, ReportAnotherEmptiesOnlyTheDescription)
{
    signOutWith(QStringLiteral("Ada"), QStringLiteral("ada@example.org"));
    // Set to true so that there is something to reset: reportAnother() must turn it off again and
    // clear sentTo(), while the name and address stay for the next report.
    report.setShowsMessage(true);
    sendAndWait();
    report.reportAnother();
    EXPECT_EQ(report.description(), QString());
    EXPECT_FALSE(report.showsMessage());
    EXPECT_EQ(report.sentTo(), std::nullopt);
    EXPECT_EQ(report.name(), QStringLiteral("Ada"));
    EXPECT_EQ(report.email(), QStringLiteral("ada@example.org"));
}

TEST(ContactClientAddress, TheBaseAddressIsASettingWithABuiltInDefault)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("settings.ini")));
    const QUrl builtIn(DefaultsKeys::accountSiteURLAbsent.toString());
    // Nothing is stored yet, so the default is used. The rows below show that an ftp address, or
    // text that is no address at all, falls back on it too, while a path such as /web is kept.
    EXPECT_EQ(ContactClient::configuredBase(defaults), builtIn);
    const std::pair<QString, QUrl> cases[] = {
        {"https://staging.example.org/web", QUrl("https://staging.example.org/web")},
        {"ftp://example.org/", builtIn},
        {"not an address", builtIn},
    };
    for (const auto& [stored, expected] : cases) {
        defaults.setString(DefaultsKeys::accountSiteURL, stored);
        EXPECT_EQ(ContactClient::configuredBase(defaults), expected) << stored.toStdString();
    }
    HTTPTransport transport;
    // The endpoint is added to the base's path and does not replace it, and a slash at the end of
    // the base does not lead to a double one.
    EXPECT_EQ(ContactClient(QUrl("https://example.org/web"), transport).contactAddress(),
              QUrl("https://example.org/web/api/contact"));
    EXPECT_EQ(ContactClient(QUrl("https://example.org/"), transport).contactAddress(),
              QUrl("https://example.org/api/contact"));
}

// A site address may be plain http to another machine (the setting allows
// it), but the session's token must not cross the network in the clear: the
// message goes unsigned there, and signed only to this machine.
TEST(ContactClientToken, TheTokenTravelsOnlyToThisMachineOverPlainHttp)
{
    // Looks for an IPv4 address of this machine other than loopback; with several, the last one
    // listed is used. A request to it still reaches the server below, but its host is not
    // loopback, so the client has to treat it as another machine.
    std::optional<QHostAddress> outward;
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            outward = address;
    if (!outward)
        GTEST_SKIP() << "this machine has no address but loopback";

    QTcpServer server;
    // Listens on all IPv4 addresses, so one port serves both the outward address and loopback, and
    // only the host differs between the two sends.
    ASSERT_TRUE(server.listen(QHostAddress::AnyIPv4));
    QByteArray received;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, &received] {
        while (QTcpSocket* socket = server.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &received] {
                // A request can arrive in pieces, so its bytes are gathered until the blank line
                // that ends the headers. By then an authorization header, if there is one, is in
                // `received`, and the reply lets the client finish.
                received += socket->readAll();
                if (received.contains("\r\n\r\n"))
                    socket->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            });
    });
    HTTPTransport transport;
    const auto sendTo = [&received, &transport](const QString& host, quint16 port) {
        // Both sends share this buffer. Without emptying it, the headers of one send could be
        // found in the check of the next.
        received.clear();
        ContactClient client(QUrl(QStringLiteral("http://%1:%2/").arg(host).arg(port)), transport);
        std::optional<std::expected<void, ContactError>> outcome;
        client.send({.topic = QStringLiteral("bug"), .message = QStringLiteral("The board froze."),
                     .path = QStringLiteral("test")},
                    QStringLiteral("session-1"),
                    [&outcome](std::expected<void, ContactError> result) { outcome = result; });
        // An expectation, because a fatal assertion cannot be used in a lambda that returns a
        // value.
        EXPECT_TRUE(waitUntil([&outcome] { return outcome.has_value(); }));
        // Header names may come in either case, so the request is lowered before it is searched;
        // the token sent here has no capitals to lose.
        return received.toLower();
    };
    EXPECT_FALSE(sendTo(outward->toString(), server.serverPort()).contains("authorization:"));
    EXPECT_TRUE(sendTo(QStringLiteral("127.0.0.1"), server.serverPort()).contains("authorization: bearer session-1"));
}
