/*
 * Runs the update check against a loopback HTTPS server to see which feed sizes it accepts. Each
 * row has its own server, settings file and Updates object, so no result carries over to the next.
 * The end of a check is seen through canCheck(), its outcome through the checked signal.
 */
#include "app/app_wide.h"
#include "app/updates.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include "support/loopback_http_server.h"
#include "support/test_certificate.h"
#include "support/wait_until.h"

#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Answer = LoopbackHttpServer::Answer;

// The feed is a few bytes; one that runs past its cap is dropped as it
// arrives, even when what it starts with would read as a version.
TEST(UpdatesCheck, ReadsAFeedOverHttpsAndDropsOneThatRunsPastItsCap)
{
    QTemporaryDir folder;
    const std::optional<LoopbackHttpServer::Tls> tls = testCertificate(folder);
    if (!tls)
        GTEST_SKIP() << "the openssl command line is needed to make a test certificate";
    // The default TLS configuration is shared by the whole process. The guard below puts it back
    // on every way out, also when an ASSERT returns early.
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = original;
    trusting.addCaCertificate(tls->certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    const auto restore = qScopeGuard([&original] { QSslConfiguration::setDefaultConfiguration(original); });

    struct Case {
        const char* name;
        QByteArray body;
        bool found;
    };
    const QByteArray feed = R"({"version": "999.0.0"})";
    // The feed is 22 bytes, so the second row adds 65,514 spaces to reach exactly 65,536. Trailing
    // spaces are valid JSON, which leaves size as the only reason to drop the third.
    const Case cases[] = {
        {"a small feed", feed, true},
        {"a feed padded to its cap", feed + QByteArray(64 * 1024 - feed.size(), ' '), true},
        {"a feed past its cap", feed + QByteArray(1024 * 1024, ' '), false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        LoopbackHttpServer server(
            [&row](const LoopbackHttpServer::Request&) { return Answer::json(200, row.body); }, tls);
        Defaults defaults(folder.filePath(QStringLiteral("%1.ini").arg(row.name)));
        // Set before Updates is built, since its check begins without a further call from the
        // test.
        defaults.setString(DefaultsKeys::updateFeed, server.baseAddress().toString() + QStringLiteral("feed.json"));
        AppWide wide(defaults);

        Updates updates(defaults, wide.transport(), StartupHost::app);
        QList<Updates::Found> checked;
        QObject::connect(&updates, &Updates::checked, &updates,
                         [&checked](const Updates::Found& found) { checked.append(found); });
        ASSERT_FALSE(updates.canCheck());
        ASSERT_TRUE(waitUntil([&updates] { return updates.canCheck(); }));
        EXPECT_EQ(server.requests().size(), 1);
        // Asserted so that first() is never called on an empty list.
        ASSERT_EQ(checked.size(), row.found ? 1 : 0);
        if (row.found) {
            EXPECT_EQ(checked.first().version, QVersionNumber(999, 0, 0));
        }
    }
}

} // namespace
