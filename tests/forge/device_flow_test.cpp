#include "forge/device_flow.h"

#include "platform/http_transport.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include "support/device_flow_stand_in.h"
#include "support/log_lines.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Answer = LoopbackHttpServer::Answer;
using FlowForge = DeviceFlowStandIn::Forge;

const QString testClientID = QStringLiteral("Iv1.test-client");

// One forge's stand-in and a flow pointed at it through the settings.
class DeviceFlowTest : public testing::Test {
protected:
    void start(FlowForge forge)
    {
        m_standIn = std::make_unique<DeviceFlowStandIn>(forge, testClientID);
        const bool github = forge == FlowForge::github;
        m_defaults.setString(github ? DefaultsKeys::githubWebURL : DefaultsKeys::gitlabBaseURL,
                             m_standIn->baseAddress().toString());
        m_defaults.setString(github ? DefaultsKeys::githubClientID : DefaultsKeys::gitlabClientID, testClientID);
        m_flow.emplace(m_transport, ForgeApp::of(github ? Provider::github : Provider::gitlab, m_defaults));
    }

    std::expected<DeviceFlow::Verification, DeviceFlow::Failure> requestCode(const QDateTime& now)
    {
        std::optional<std::expected<DeviceFlow::Verification, DeviceFlow::Failure>> outcome;
        m_flow->requestCode(now, &m_context, [&](auto result) { outcome = std::move(result); });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        return outcome.value();
    }

    std::expected<DeviceFlow::PollResult, DeviceFlow::Failure>
    poll(const QString& deviceCode, DeviceFlow::Seconds interval = DeviceFlow::defaultInterval)
    {
        std::optional<std::expected<DeviceFlow::PollResult, DeviceFlow::Failure>> outcome;
        m_flow->poll(deviceCode, interval, &m_context, [&](auto result) { outcome = std::move(result); });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        return outcome.value();
    }

    QString message(const DeviceFlow::Failure& failure) const { return DeviceFlow::message(failure, m_defaults); }

    QTemporaryDir m_folder;
    Defaults m_defaults{m_folder.filePath(QStringLiteral("settings.ini"))};
    HTTPTransport m_transport;
    QObject m_context;
    std::unique_ptr<DeviceFlowStandIn> m_standIn;
    std::optional<DeviceFlow> m_flow;
};

const QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53), Qt::UTC);

TEST_F(DeviceFlowTest, SignsInOnBothForgesThroughPendingAndSlowDownPolls)
{
    struct Case {
        FlowForge forge;
        const char* scopeField;
        DeviceFlow::Seconds slowDown;
    };
    // GitHub raises the wait by five seconds and says so; GitLab's answer
    // carries no wait, and five seconds are added all the same.
    for (const Case& row : {Case{FlowForge::github, "scope=", DeviceFlow::Seconds(10)},
                            Case{FlowForge::gitlab, "scope=api", DeviceFlow::Seconds(10)}}) {
        SCOPED_TRACE(row.scopeField);
        start(row.forge);
        const auto verification = requestCode(now);
        ASSERT_TRUE(verification.has_value()) << message(verification.error()).toStdString();
        EXPECT_EQ(verification->userCode, m_standIn->userCode());
        EXPECT_EQ(verification->deviceCode, m_standIn->deviceCode());
        EXPECT_EQ(verification->verificationURL, m_standIn->baseAddress().resolved(QUrl("login/device")));
        EXPECT_EQ(verification->interval, DeviceFlow::Seconds(5));
        EXPECT_EQ(verification->expiresAt, now.addSecs(900));

        const LoopbackHttpServer::Request& codeRequest = m_standIn->requests().front();
        EXPECT_EQ(codeRequest.headers.value("accept"), "application/json");
        EXPECT_TRUE(codeRequest.body.split('&').contains(row.scopeField)) << codeRequest.body.toStdString();

        EXPECT_EQ(poll(verification->deviceCode), DeviceFlow::PollResult(DeviceFlow::Pending{}));
        m_standIn->slowDownNext();
        EXPECT_EQ(poll(verification->deviceCode, verification->interval),
                  DeviceFlow::PollResult(DeviceFlow::SlowDown{row.slowDown}));
        m_standIn->approve(QStringLiteral("gho_16C7e42F292c6912E7710c838347Ae178B4a"));
        EXPECT_EQ(poll(verification->deviceCode),
                  DeviceFlow::PollResult(
                      DeviceFlow::Granted{QStringLiteral("gho_16C7e42F292c6912E7710c838347Ae178B4a"), std::nullopt}));
        EXPECT_EQ(m_standIn->requests().back().body,
                  "client_id=Iv1%2Etest%2Dclient&device_code=" + m_standIn->deviceCode().toUtf8() +
                      "&grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant%2Dtype%3Adevice%5Fcode");
    }
}

TEST_F(DeviceFlowTest, AnExpiredOrDeniedCodeEndsThePolling)
{
    for (const FlowForge forge : {FlowForge::github, FlowForge::gitlab}) {
        start(forge);
        m_standIn->letExpire();
        EXPECT_EQ(poll(m_standIn->deviceCode()), DeviceFlow::PollResult(DeviceFlow::Expired{}));
        m_standIn->deny();
        EXPECT_EQ(poll(m_standIn->deviceCode()), DeviceFlow::PollResult(DeviceFlow::Denied{}));
    }
}

TEST_F(DeviceFlowTest, AWrongClientIDIsRefusedWithWhereTheRegistrationLives)
{
    start(FlowForge::gitlab);
    m_defaults.setString(DefaultsKeys::gitlabClientID, QStringLiteral("not-ours"));
    m_flow.emplace(m_transport, ForgeApp::of(Provider::gitlab, m_defaults));
    const auto verification = requestCode(now);
    ASSERT_FALSE(verification.has_value());
    EXPECT_EQ(message(verification.error()),
              QStringLiteral("GitLab does not recognise this client ID. Check it against the Tavrin application "
                             "under Edit profile → Applications on 127.0.0.1."));
}

TEST_F(DeviceFlowTest, ReadsEveryShapeOfAnswerTheEndpointsGive)
{
    struct Case {
        const char* name;
        FlowForge forge;
        Answer answer;
        // The poll's result, or the message of the failure.
        std::variant<DeviceFlow::PollResult, QString> expected;
        // The wait in use when the poll is sent.
        DeviceFlow::Seconds interval = DeviceFlow::defaultInterval;
    };
    const auto json = [](int status, const char* body) { return Answer::json(status, body); };
    const std::vector<Case> polls{
        {"pending as a 400", FlowForge::github, json(400, R"({"error":"authorization_pending"})"), DeviceFlow::Pending{}},
        {"slow down with a wait", FlowForge::github, json(400, R"({"error":"slow_down","interval":10})"),
         DeviceFlow::SlowDown{DeviceFlow::Seconds(10)}},
        {"slow down naming a longer wait", FlowForge::github, json(200, R"({"error":"slow_down","interval":30})"),
         DeviceFlow::SlowDown{DeviceFlow::Seconds(30)}},
        {"slow down naming a shorter wait", FlowForge::github, json(200, R"({"error":"slow_down","interval":7})"),
         DeviceFlow::SlowDown{DeviceFlow::Seconds(15)}, DeviceFlow::Seconds(10)},
        {"slow down without a wait", FlowForge::github, json(200, R"({"error":"slow_down"})"),
         DeviceFlow::SlowDown{DeviceFlow::Seconds(10)}},
        {"slow down again without a wait", FlowForge::gitlab, json(400, R"({"error":"slow_down"})"),
         DeviceFlow::SlowDown{DeviceFlow::Seconds(15)}, DeviceFlow::Seconds(10)},
        {"refresh token kept", FlowForge::gitlab,
         json(200, R"({"access_token":"a","refresh_token":"r","token_type":"Bearer","scope":"api","created_at":1})"),
         DeviceFlow::Granted{QStringLiteral("a"), QStringLiteral("r")}},
        {"empty token", FlowForge::github, json(200, R"({"access_token":""})"),
         QStringLiteral("GitHub replied with something unreadable. Trying again is usually enough.")},
        {"unnamed code", FlowForge::gitlab, json(400, R"({"error":"temporarily_unavailable"})"),
         QStringLiteral("GitLab refused the request: temporarily_unavailable.")},
        {"unnamed code with description", FlowForge::gitlab,
         json(400, R"({"error":"invalid_grant","error_description":"The grant is invalid."})"),
         QStringLiteral("The grant is invalid.")},
        {"gateway text", FlowForge::github, Answer{.status = 502, .headers = {}, .body = "Bad gateway"},
         QStringLiteral("Bad gateway")},
        {"html page as a 4xx", FlowForge::github, Answer{.status = 403, .headers = {}, .body = "<html>nope</html>"},
         QStringLiteral("<html>nope</html>")},
        {"empty 5xx", FlowForge::gitlab, Answer{.status = 503, .headers = {}, .body = {}},
         QStringLiteral("GitLab refused the request: http_503.")},
    };
    for (const Case& row : polls) {
        SCOPED_TRACE(row.name);
        start(row.forge);
        m_standIn->answerNext(row.answer);
        const auto result = poll(m_standIn->deviceCode(), row.interval);
        if (const auto* expected = std::get_if<DeviceFlow::PollResult>(&row.expected)) {
            ASSERT_TRUE(result.has_value()) << message(result.error()).toStdString();
            EXPECT_EQ(*result, *expected);
        } else if (result) {
            const auto* error = std::get_if<DeviceFlowError>(&*result);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->message(m_defaults), std::get<QString>(row.expected));
        } else {
            EXPECT_EQ(message(result.error()), std::get<QString>(row.expected));
        }
    }

    // An HTML page or a wrong type in a 2xx answer is a decoding failure, said
    // in the app's words; what was wrong with it goes to the log.
    for (const char* body : {"<html>maintenance</html>", R"({"access_token":5})"}) {
        SCOPED_TRACE(body);
        start(FlowForge::github);
        m_standIn->answerNext(Answer{.status = 200, .headers = {}, .body = body});
        const LogLines log;
        const auto result = poll(m_standIn->deviceCode());
        ASSERT_FALSE(result.has_value());
        ASSERT_TRUE(std::holds_alternative<DeviceFlow::DecodingError>(result.error()));
        EXPECT_EQ(message(result.error()),
                  QStringLiteral("The forge replied with something unreadable. Trying again is usually enough."));
        EXPECT_FALSE(LogLines::lines().filter(std::get<DeviceFlow::DecodingError>(result.error()).reason).isEmpty());
    }
}

TEST_F(DeviceFlowTest, ADeviceCodeAnswerGivesItsDefaultsOrFailsForWhatItLacks)
{
    start(FlowForge::github);
    m_standIn->answerNext(Answer::json(
        200, R"({"device_code":"d","user_code":"U","verification_uri":"https://github.com/login/device"})"));
    const auto verification = requestCode(now);
    ASSERT_TRUE(verification.has_value());
    EXPECT_EQ(verification->interval, DeviceFlow::Seconds(5));
    EXPECT_EQ(verification->expiresAt, now.addSecs(900));

    struct Case {
        const char* body;
        QString message;
    };
    const std::vector<Case> cases{
        {R"({"error":"device_flow_disabled"})",
         QStringLiteral("Device flow is switched off for this app. Turn it on in its settings on GitHub, then try "
                        "again.")},
        {R"({"device_code":"d","user_code":"U"})",
         QStringLiteral("GitHub replied with something unreadable. Trying again is usually enough.")},
        {R"({"device_code":"d","user_code":"U","verification_uri":"not a url"})",
         QStringLiteral("GitHub replied with something unreadable. Trying again is usually enough.")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.body);
        m_standIn->answerNext(Answer::json(200, row.body));
        const auto failed = requestCode(now);
        ASSERT_FALSE(failed.has_value());
        EXPECT_EQ(message(failed.error()), row.message);
    }
}

TEST(DeviceFlowForm, PercentEncodesEverythingButLettersAndDigits)
{
    EXPECT_EQ(DeviceFlow::formBody(
                  {{QStringLiteral("scope"), QString()},
                   {QStringLiteral("grant_type"), QStringLiteral("urn:ietf:params:oauth:grant-type:device_code")},
                   {QStringLiteral("note"), QStringLiteral("é 1+1&x=€")}}),
              QByteArray("scope=&grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant%2Dtype%3Adevice%5Fcode&note=") +
                  QString::fromUtf8("é").toUtf8() + "%201%2B1%26x%3D%E2%82%AC");
}

TEST(ForgeApps, ComeFromTheSettingsWithThePublicServicesAsDefaults)
{
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("settings.ini")));
    const ForgeApp github = ForgeApp::of(Provider::github, defaults);
    EXPECT_EQ(github.clientID, QStringLiteral("Qx7mTb4rLd9ZkFw2NcHe"));
    EXPECT_EQ(github.scope, QString());
    EXPECT_EQ(github.deviceCodeURL, QUrl(QStringLiteral("https://github.com/login/device/code")));
    EXPECT_EQ(github.accessTokenURL, QUrl(QStringLiteral("https://github.com/login/oauth/access_token")));
    EXPECT_EQ(github.registrationHint, QStringLiteral("the Tavrin GitHub App's settings page on github.com"));
    const ForgeApp gitlab = ForgeApp::of(Provider::gitlab, defaults);
    EXPECT_EQ(gitlab.scope, QStringLiteral("api"));
    EXPECT_EQ(gitlab.deviceCodeURL, QUrl(QStringLiteral("https://gitlab.com/oauth/authorize_device")));
    EXPECT_EQ(gitlab.accessTokenURL, QUrl(QStringLiteral("https://gitlab.com/oauth/token")));

    // A self-managed GitLab under a path keeps it; an address that is no web
    // address falls back to the public service.
    defaults.setString(DefaultsKeys::gitlabBaseURL, QStringLiteral("https://git.example.org/gitlab"));
    defaults.setString(DefaultsKeys::githubWebURL, QStringLiteral("ftp://github.example.org/"));
    EXPECT_EQ(ForgeApp::of(Provider::gitlab, defaults).accessTokenURL,
              QUrl(QStringLiteral("https://git.example.org/gitlab/oauth/token")));
    EXPECT_EQ(ForgeApp::of(Provider::github, defaults).deviceCodeURL,
              QUrl(QStringLiteral("https://github.com/login/device/code")));
}

} // namespace
