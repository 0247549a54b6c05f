#include "account_fixture.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

class TavrinClientWritesTest : public SignedInAccount {
protected:
    QUuid user() const { return QUuid::fromString(QString::fromLatin1(userID)); }

    std::expected<void, TavrinClient::BriefingFailure> askBriefing(const QString& registry)
    {
        std::optional<std::expected<void, TavrinClient::BriefingFailure>> result;
        QObject context;
        client->requestBriefing(registry, u"left-pad"_s, u"1.0.0"_s, u"1.3.0"_s, &context,
                                [&](auto answer) { result = std::move(answer); });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(std::unexpected(SupabaseError::of(SupabaseError::Kind::noSession)));
    }

    QList<LoopbackHttpServer::Request> requestsTo(const QByteArray& path) const
    {
        QList<LoopbackHttpServer::Request> found;
        for (const auto& request : standIn->requests())
            if (request.path() == path)
                found.append(request);
        return found;
    }
};

struct AddCase {
    const char* table;
    std::function<void(TavrinClient&, const QUuid&, QObject*, TavrinClient::Done<void>)> add;
    QJsonObject body;
};

} // namespace

TEST_F(TavrinClientWritesTest, EachAddWritesOneRowAndASecondIsRefusedAsADuplicate)
{
    const QString upper = QString::fromLatin1(userID).toUpper();
    const QList<AddCase> cases{
        {"tavrin_packages",
         [](TavrinClient& c, const QUuid& id, QObject* context, auto done) {
             c.addPackage(u"left-pad"_s, u"npm"_s, id, context, done);
         },
         {{"name"_L1, u"left-pad"_s}, {"package_name"_L1, u"left-pad"_s}, {"registry"_L1, u"npm"_s}, {"user_id"_L1, upper}}},
        {"tavrin_services",
         [](TavrinClient& c, const QUuid& id, QObject* context, auto done) {
             c.addService(u"github"_s, id, context, done);
         },
         {{"service_id"_L1, u"github"_s}, {"user_id"_L1, upper}}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.table);
        const auto add = [&] {
            return await<void>([&](QObject* context, auto done) { c.add(*client, user(), context, done); });
        };
        ASSERT_TRUE(add().has_value());
        const QByteArray path = "/rest/v1/" + QByteArray(c.table);
        const auto sent = requestsTo(path);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.first().method, "POST");
        EXPECT_EQ(QJsonDocument::fromJson(sent.first().body).object(), c.body);
        EXPECT_EQ(sent.first().headers.value("content-profile"), "tavrbench");
        EXPECT_EQ(sent.first().headers.value("prefer"), "return=minimal");

        const auto again = add();
        ASSERT_FALSE(again.has_value());
        EXPECT_TRUE(again.error().isDuplicate());
        EXPECT_EQ(again.error().logText(), QString::fromLatin1(c.table) + u": "_s + again.error().errorDescription());
    }
}

TEST_F(TavrinClientWritesTest, WithoutASessionNothingIsSent)
{
    auth->signOut();
    const qsizetype before = standIn->requests().size();
    const auto added = await<void>([&](QObject* context, auto done) {
        client->addPackage(u"left-pad"_s, u"npm"_s, user(), context, done);
    });
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(added.error().kind, SupabaseError::Kind::notSignedIn);
    const auto asked = askBriefing(u"npm"_s);
    ASSERT_FALSE(asked.has_value());
    ASSERT_TRUE(std::holds_alternative<SupabaseError>(asked.error()));
    EXPECT_EQ(std::get<SupabaseError>(asked.error()).kind, SupabaseError::Kind::notSignedIn);
    EXPECT_EQ(standIn->requests().size(), before);
}

TEST_F(TavrinClientWritesTest, ABriefingRequestCarriesTheJumpAndTheServiceWritesTheRow)
{
    ASSERT_TRUE(askBriefing(u"npm"_s).has_value());
    const auto sent = requestsTo("/api/upgrade-briefing");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(sent.first().body).object(),
              (QJsonObject{{"registry"_L1, u"npm"_s}, {"name"_L1, u"left-pad"_s}, {"from"_L1, u"1.0.0"_s}, {"to"_L1, u"1.3.0"_s}}));
    EXPECT_EQ(sent.first().headers.value("authorization"), "Bearer " + auth->accessToken()->toUtf8());
    EXPECT_EQ(sent.first().headers.value("accept"), "application/json");
    EXPECT_FALSE(sent.first().headers.contains("apikey"));
    EXPECT_FALSE(sent.first().target.contains("Bearer"));

    const auto rows = await<QJsonArray>([&](QObject* context, auto done) {
        client->fetchRowsOnce(u"tavrin_briefings"_s, *auth->accessToken(), context, done);
    });
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1);
    EXPECT_EQ(rows->first()["version"_L1].toString(), u"1.3.0"_s);
}

TEST_F(TavrinClientWritesTest, ARefusedBriefingCarriesItsStatusAndCode)
{
    struct Case {
        const char* name;
        std::function<void(AccountStandIn&)> arrange;
        QString registry;
        BriefingRefusal refusal;
    };
    const QList<Case> cases{
        {"code", [](AccountStandIn& s) { s.webApi().refuseNextBriefing(503, u"unknown_versions"_s); }, u"npm"_s,
         {503, u"unknown_versions"_s}},
        {"no code", [](AccountStandIn& s) { s.webApi().refuseNextBriefing(429, std::nullopt); }, u"npm"_s, {429, std::nullopt}},
        {"service's own check", [](AccountStandIn&) {}, u"cargo"_s, {400, u"unsupported_registry"_s}},
        {"html page", [](AccountStandIn& s) { s.inject("/api/", AccountStandIn::Fault::htmlPage); }, u"npm"_s,
         {502, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*standIn);
        const auto asked = askBriefing(c.registry);
        ASSERT_FALSE(asked.has_value());
        ASSERT_TRUE(std::holds_alternative<BriefingRefusal>(asked.error()));
        EXPECT_EQ(std::get<BriefingRefusal>(asked.error()), c.refusal);
    }
}

TEST_F(TavrinClientWritesTest, AMissingSecondFactorIsNoRefusalAndAsksForTheCode)
{
    standIn->addTotpFactor(userID);
    const auto asked = askBriefing(u"npm"_s);
    ASSERT_FALSE(asked.has_value());
    ASSERT_TRUE(std::holds_alternative<SupabaseError>(asked.error()));
    EXPECT_EQ(std::get<SupabaseError>(asked.error()).kind, SupabaseError::Kind::needsCode);
    EXPECT_EQ(auth->phase().kind, SupabaseAuth::Phase::Kind::needsCode);
    EXPECT_EQ(auth->phase().email, QString::fromLatin1(email));
}

TEST_F(TavrinClientWritesTest, AConnectionCutMidBodyPassesAsTheNetworksFailure)
{
    standIn->inject("/api/", AccountStandIn::Fault::closeMidBody);
    const auto asked = askBriefing(u"npm"_s);
    ASSERT_FALSE(asked.has_value());
    ASSERT_TRUE(std::holds_alternative<SupabaseError>(asked.error()));
    EXPECT_EQ(std::get<SupabaseError>(asked.error()).kind, SupabaseError::Kind::transport);
}

TEST(BriefingRefusal, TheCodeDecidesBeforeTheStatus)
{
    struct Case {
        BriefingRefusal refusal;
        QString message;
    };
    const QList<Case> cases{
        {{503, u"unknown_versions"_s}, u"The registry doesn't know one of these versions."_s},
        {{429, u"too_many_releases"_s}, u"Too many releases between these versions to summarise in one go."_s},
        {{429, u"user_budget_exhausted"_s}, u"You've used today's briefings. More tomorrow."_s},
        {{429, u"budget_exhausted"_s}, u"Tavrin has written all the briefings it can today. Try again tomorrow."_s},
        {{400, u"unsupported_registry"_s}, u"Briefings are written for npm and PyPI packages only."_s},
        {{429, std::nullopt}, u"Asked too often. Try again in a minute."_s},
        {{429, u"Budget_Exhausted"_s}, u"Asked too often. Try again in a minute."_s},
        {{500, std::nullopt}, u"Tavrin couldn't write it (500)."_s},
        {{400, u"something_else"_s}, u"Tavrin couldn't write it (400)."_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.refusal.message(), c.message) << c.refusal.code.value_or(u"none"_s).toStdString();
    EXPECT_EQ((BriefingRefusal{429, std::nullopt}), (BriefingRefusal{429, std::nullopt}));
    EXPECT_NE((BriefingRefusal{429, u"budget_exhausted"_s}), (BriefingRefusal{429, std::nullopt}));
}
