// The agents' alerts reach the stand-in backend's push function: a terminal
// agent asking names its checkout's project and nothing else, a hand-in says
// only how it ended; and the project of a checkout is the one linked to the
// repository its "origin" names.

#include "bench/phone_alerts.h"

#include "account/account_fixture.h"
#include "agents/claude_sessions.h"
#include "model/bench_fixture.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "support/git_fixture.h"

using namespace Qt::StringLiterals;

namespace {

class PhoneAlertsTest : public SignedInAccount {
protected:
    // A project linked to the repository "Owner/Name" with the record's letters.
    Project* linked(const QString& name, const QString& owner, const QString& repo)
    {
        Project* project = m_context->insert(ModelObject::make<Project>(
            name, nullptr, Stage::building, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
        project->setRemote(
            m_context->insert(ModelObject::make<RemoteSource>(owner, repo, QString(), Provider::github)));
        return project;
    }

    // A clone in `folder` whose "origin" is `url`; no remote without one.
    QString clone(const QString& folder, const std::optional<QString>& url) const
    {
        m_git.init(folder);
        if (url)
            m_git.git(folder, {u"remote"_s, u"add"_s, u"origin"_s, *url});
        return m_git.path(folder);
    }

    std::unique_ptr<ModelContext> m_context = openBench();
    GitFixture m_git;
};

} // namespace

TEST_F(PhoneAlertsTest, TheProjectOfACheckoutIsTheOneLinkedToItsOrigin)
{
    const Project* widgets = linked(u"Widgets"_s, u"acme"_s, u"widgets"_s);
    const Project* gone = linked(u"Gone"_s, u"Acme"_s, u"Gadgets"_s);
    m_context->remove(gone->remote());
    const struct {
        const char* name;
        std::optional<QString> origin;
        std::optional<QUuid> project;
    } cases[] = {
        {"the short form, in other letters", u"git@github.com:Acme/Widgets.git"_s, widgets->id()},
        {"a web address ending in owner and name", u"https://github.com/ACME/widgets"_s, widgets->id()},
        {"a repository whose link is deleted", u"git@github.com:acme/gadgets.git"_s, std::nullopt},
        {"a repository no project links", u"https://github.com/acme/other"_s, std::nullopt},
        {"no origin", std::nullopt, std::nullopt},
    };
    int made = 0;
    for (const auto& row : cases) {
        const QString folder = clone(u"clone"_s + QString::number(++made), row.origin);
        EXPECT_EQ(PhonePush::projectForCheckout(folder, *m_context), row.project) << row.name;
    }
    EXPECT_EQ(PhonePush::projectForCheckout(m_git.path(u"nowhere"_s), *m_context), std::nullopt)
        << "a folder that is no repository";
}

TEST_F(PhoneAlertsTest, AgentsAskingAndHandInsAreToldWithoutTheirWork)
{
    const Project* widgets = linked(u"Secret launch"_s, u"acme"_s, u"widgets"_s);
    const QString checkout = clone(u"widgets-fix-login"_s, u"git@github.com:acme/widgets.git"_s);
    ClaudeSessions terminals;
    PhoneAlerts alerts(auth.get(), transport, *m_context, terminals);

    terminals.handleSignal(AgentSignal::Kind::asking, checkout, CodingAgent::claude,
                           ClaudeSessions::Activity::background);
    ASSERT_TRUE(waitUntil([&] { return standIn->phoneAlerts().size() == 1; }));
    EXPECT_EQ(QJsonDocument::fromJson(standIn->phoneAlerts().first().body).object(),
              (QJsonObject{{u"title"_s, u"Claude Code is asking"_s},
                           {u"body"_s, u"It needs an answer on your computer."_s},
                           {u"project"_s, widgets->id().toString(QUuid::WithoutBraces).toLower()}}));
    // A finished turn is told on this computer only.
    terminals.handleSignal(AgentSignal::Kind::finished, checkout, CodingAgent::codex,
                           ClaudeSessions::Activity::background);

    alerts.handIns()(AgentHandIn::Outcome::failed, widgets->id(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return standIn->phoneAlerts().size() == 2; }));
    EXPECT_EQ(QJsonDocument::fromJson(standIn->phoneAlerts().last().body).object(),
              (QJsonObject{{u"title"_s, u"A hand-in didn't go through"_s},
                           {u"body"_s, u"An agent's work stayed on its branch. Tavrin on the computer says why."_s},
                           {u"project"_s, widgets->id().toString(QUuid::WithoutBraces).toLower()}}));
    for (const auto& alert : standIn->phoneAlerts())
        for (const QByteArray& secret : {QByteArray("widgets-fix-login"), QByteArray("Secret launch")})
            EXPECT_FALSE(alert.body.contains(secret)) << alert.body.toStdString();
}
