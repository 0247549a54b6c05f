// Sync in the real executable against the account's stand-in: signed in from
// the settings window's account page, the window's bench goes to the account;
// a second app, signed in to the same account on a computer of its own,
// renames one of its tasks through its agent API, and the first window shows
// the new title once the change feed has told it.

#include "real_window_sign_in.h"

#include "app/agent_api_call.h"
#include "app/sync_marks.h"
#include "platform/http_transport.h"
#include "support/compact_json.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

class RealWindowSync : public RealWindowAccount {
protected:
    void SetUp() override
    {
        RealWindowAccount::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The second computer starts with an empty bench and the session the
        // first one's sign-in keeps in the keychain.
        ASSERT_NO_FATAL_FAILURE(AppHome::prepare(m_secondHome));
        pointAtStandIn(m_secondHome);
        QSettings second(AppHome::settingsPath(m_secondHome), QSettings::IniFormat);
        second.setValue(DefaultsKeys::didSeedStore.toString(), true);
        second.setValue(DefaultsKeys::syncEmail.toString(), accountEmail);
    }

    void TearDown() override
    {
        if (m_second) {
            m_second->kill();
            m_second->waitForFinished(10'000);
        }
        RealWindowAccount::TearDown();
    }

    // Starts the second computer's app off screen and waits for its agent API
    // and its first round, which brings the account's bench in.
    void startSecond()
    {
        const std::optional<AgentEndpoint> left = AgentEndpoint::load(AppHome::endpointPath(m_secondHome));
        m_second = std::make_unique<QProcess>();
        QProcessEnvironment env = AppHome::environment(m_secondHome, AppHome::Host::user);
        env.insert(m_launchEnvironment);
        m_second->setProcessEnvironment(env);
        const QDateTime started = QDateTime::currentDateTimeUtc();
        m_second->start(QStringLiteral(TAVRIN_EXECUTABLE), {});
        ASSERT_TRUE(waitUntil(
            [&] {
                m_secondEndpoint = AgentEndpoint::load(AppHome::endpointPath(m_secondHome));
                return (m_secondEndpoint && m_secondEndpoint != left) || m_second->state() == QProcess::NotRunning;
            },
            std::chrono::seconds(60)));
        ASSERT_EQ(m_second->state(), QProcess::Running) << m_second->readAllStandardError().constData();
        ASSERT_TRUE(waitUntil([&] { return syncedSince(AppHome::settingsPath(m_secondHome), started); },
                              std::chrono::seconds(60)))
            << "the second app never synced\n" << m_second->readAllStandardError().constData();
    }

    // Both apps run a round. A change that comes within two seconds of a
    // round's end is taken as that round's own news, so the wait rings again
    // now and then.
    void ringEvery(std::chrono::milliseconds gap)
    {
        if (m_rungAt.isValid() && m_rungAt.msecsTo(QDateTime::currentDateTimeUtc()) < gap.count())
            return;
        m_rungAt = QDateTime::currentDateTimeUtc();
        ASSERT_TRUE(m_standIn->ringChangeFeed(m_user));
    }

    QDateTime m_rungAt;
    ScopedHome m_secondHome;
    std::unique_ptr<QProcess> m_second;
    std::optional<AgentEndpoint> m_secondEndpoint;
};

TEST_F(RealWindowSync, SignsInSyncsAndShowsATaskRenamedInASecondRunningApp)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    HTTPTransport transport;
    SupabaseAuth twinSession(
        {.baseURL = m_standIn->baseAddress(), .anonKey = m_standIn->anonKey(), .siteURL = m_standIn->baseAddress()},
        TokenStore(freshTestKeychain()), transport, std::nullopt);
    const QDateTime signingIn = QDateTime::currentDateTimeUtc();
    ASSERT_NO_FATAL_FAILURE(signInFromSettings(twinSession));
    // The sign-in asks for a round, which takes the demo bench to the account.
    ASSERT_TRUE(waitUntil([&] { return syncedSince(settingsPath(), signingIn); }, std::chrono::seconds(60)))
        << "the window's app never synced\n" << m_app->readAllStandardError().constData();

    // A task to do of the first project, on that project's page.
    const auto task = store(u"select id from ProjectTask where project = (select rowid from Project order by rowid "
                            u"limit 1) and \"column\" in ('todo', 'doing') order by rowid limit 1"_s);
    ASSERT_TRUE(task && !task->trimmed().isEmpty()) << "the first project has no task";
    const QString taskID = QString::fromLatin1(task->trimmed());
    openFirstProjectPage();
    const QImage before = stillScreen();

    ASSERT_NO_FATAL_FAILURE(startSecond());
    const QString title = u"Fired in the other kiln"_s;
    const auto renamed = agentCall(*m_secondEndpoint, "POST", "/v1/tasks/update",
                                   compactJson({{u"task"_s, taskID}, {u"title"_s, title}}));
    ASSERT_TRUE(renamed && renamed->status == 200) << (renamed ? renamed->body.constData() : "no answer");

    // The second app sends the rename with its next round; the first one's
    // feed tells it, and its round brings the rename in.
    const QString titleQuery = u"select title from ProjectTask where id = '"_s + taskID + u"'"_s;
    EXPECT_TRUE(waitUntil(
        [&] {
            ringEvery(std::chrono::milliseconds(2500));
            return store(titleQuery).value_or(QByteArray()).trimmed() == title.toUtf8();
        },
        std::chrono::seconds(60)))
        << "the rename never reached the window's store";
    EXPECT_TRUE(waitUntil([&] { return screen() != before; })) << "the window never showed the rename";
    const QString folder = QCoreApplication::applicationDirPath() + u"/screens/sync"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(stillScreen().save(folder + u"/real-window-rename-arrived.png"_s));
}

} // namespace
