#include "account_fixture.h"

#include "account/json_fields.h"

#include <QJsonDocument>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// The smallest row record: what a package row must hold.
struct PackageName {
    QString id;
    QString packageName;

    static std::expected<PackageName, ReadFailure> read(const QJsonValue& value, const QStringList& path)
    {
        JsonFields fields(value, path);
        PackageName row{fields.text(QStringLiteral("id")), fields.text(QStringLiteral("package_name"))};
        if (fields.failure())
            return std::unexpected(*fields.failure());
        return row;
    }
};

QJsonArray packages(int count)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject{{QStringLiteral("package_name"), QStringLiteral("package-%1").arg(i, 5, 10, QChar(u'0'))}});
    return rows;
}

class TavrinClientTest : public SignedInAccount {
protected:
    void SetUp() override
    {
        SignedInAccount::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        token = *auth->accessToken();
    }

    std::expected<QList<PackageName>, SupabaseError> readAll(const QString& table = u"tavrin_packages"_s)
    {
        return await<QList<PackageName>>([&](QObject* context, auto done) {
            client->fetchAll<PackageName>(table, QStringLiteral("id"), token, context, done);
        });
    }

    std::expected<void, SupabaseError> write(const QByteArray& method, std::optional<QUuid> id,
                                             std::optional<QJsonObject> body)
    {
        return await<void>([&](QObject* context, auto done) {
            client->writeRows(method, QStringLiteral("tavrin_packages"), id, body, context, done);
        });
    }

    QList<LoopbackHttpServer::Request> tableRequests() const { return requestsTo("/rest/v1/"); }

    QString token;
};

} // namespace

TEST_F(TavrinClientTest, APagedReadGathersEveryRowInOrder)
{
    ASSERT_TRUE(standIn->insertRows(userID, "tavrin_packages", packages(2500)));
    const auto rows = readAll();
    ASSERT_TRUE(rows) << rows.error().errorDescription().toStdString();
    ASSERT_EQ(rows->size(), 2500);
    EXPECT_TRUE(std::ranges::is_sorted(*rows, {}, &PackageName::id));
    const auto requests = tableRequests();
    ASSERT_EQ(requests.size(), 3);
    for (int page = 0; page < 3; ++page) {
        const QUrlQuery query(QString::fromLatin1(requests[page].target.split('?').value(1)));
        EXPECT_EQ(query.queryItemValue(u"offset"_s), QString::number(page * 1000));
        EXPECT_EQ(query.queryItemValue(u"limit"_s), u"1000"_s);
        EXPECT_EQ(requests[page].headers.value("accept-profile"), "tavrbench");
        // The count is asked for until a total is known: on the first page only.
        EXPECT_EQ(requests[page].headers.contains("prefer"), page == 0);
        EXPECT_FALSE(requests[page].target.contains(token.toUtf8()));
    }
}

TEST_F(TavrinClientTest, AnEmptyTableIsOneRequest)
{
    const auto rows = readAll();
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->isEmpty());
    EXPECT_EQ(tableRequests().size(), 1);
}

// A read that fails on page 3 of 5 gives nothing, never the first two pages.
TEST_F(TavrinClientTest, AReadThatFailsOnALaterPageReturnsNothing)
{
    ASSERT_TRUE(standIn->insertRows(userID, "tavrin_packages", packages(4500)));
    struct Case {
        AccountStandIn::Fault fault;
        QString text;
    };
    const QList<Case> cases{
        {AccountStandIn::Fault::serverError,
         u"tavrin_packages: Supabase replied 503: The service is unavailable, try again later"_s},
        {AccountStandIn::Fault::htmlPage, {}},
        {AccountStandIn::Fault::closeMidBody, {}},
        {AccountStandIn::Fault::hang, {}},
    };
    for (const Case& test : cases) {
        standIn->inject("/rest/v1/tavrin_packages", test.fault, 2);
        const auto rows = readAll();
        ASSERT_FALSE(rows);
        if (!test.text.isEmpty()) {
            EXPECT_EQ(rows.error().logText(), test.text);
            EXPECT_EQ(u"tavrin_packages: "_s + rows.error().errorDescription(), test.text);
        }
        EXPECT_FALSE(rows.error().errorDescription().isEmpty());
    }
    EXPECT_EQ(readAll().value_or(QList<PackageName>()).size(), 4500);
}

TEST_F(TavrinClientTest, ARefusalOrABrokenRowNamesTheTable)
{
    struct Case {
        QString token;
        QString text;
    };
    const QList<Case> cases{
        {QString::fromLatin1(standIn->accessToken(userID, "aal1", -10)),
         uR"(tavrin_packages: Supabase replied 401: JWT expired)"_s},
        {QString::fromLatin1(standIn->accessToken(userID, "aal1", 3600)).chopped(3) + u"AAA"_s,
         uR"(tavrin_packages: Supabase replied 401: JWSError JWSInvalidSignature)"_s},
        {u"not.a.token"_s, uR"(tavrin_packages: Supabase replied 401: JWSError JWSInvalidSignature)"_s},
    };
    for (const Case& test : cases) {
        token = test.token;
        const auto rows = readAll();
        ASSERT_FALSE(rows);
        EXPECT_EQ(rows.error().logText(), test.text);
        EXPECT_EQ(u"tavrin_packages: "_s + rows.error().errorDescription(), test.text);
        EXPECT_FALSE(rows.error().logText().contains(test.token));
    }
}

TEST_F(TavrinClientTest, ARowThatBreaksItsRecordFailsTheWholeRead)
{
    struct Case {
        QJsonValue element;
        QString text;
    };
    const QList<Case> cases{
        {QJsonObject{{u"id"_s, u"x"_s}}, u"tavrin_packages: column package_name is missing"_s},
        {QJsonObject{{u"id"_s, u"x"_s}, {u"package_name"_s, QJsonValue()}},
         u"tavrin_packages: column package_name is not what this build expects"_s},
        {QJsonObject{{u"id"_s, 7}, {u"package_name"_s, u"a"_s}},
         u"tavrin_packages: column id is not what this build expects"_s},
        {u"a row"_s, u"tavrin_packages: a value is not what this build expects"_s},
    };
    for (const Case& test : cases) {
        // A server that answers with the reply as given, where the backend would not.
        const QJsonArray reply{QJsonObject{{u"id"_s, u"a"_s}, {u"package_name"_s, u"b"_s}, {u"extra"_s, 1}}, test.element};
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::Answer::json(200, QJsonDocument(reply).toJson());
        });
        SupabaseAuth elsewhere({.baseURL = server.baseAddress(), .anonKey = "key", .siteURL = std::nullopt},
                               TokenStore(keychain), transport, std::nullopt);
        const TavrinClient broken(elsewhere, transport);
        const auto rows = await<QList<PackageName>>([&](QObject* context, auto done) {
            broken.fetchAll<PackageName>(u"tavrin_packages"_s, u"id"_s, token, context, done);
        });
        ASSERT_FALSE(rows);
        EXPECT_EQ(rows.error().logText(), test.text);
        EXPECT_EQ(u"tavrin_packages: "_s + rows.error().errorDescription(), test.text);
    }
}

TEST_F(TavrinClientTest, WritesGoToOneRowAndNullClearsAColumn)
{
    ASSERT_TRUE(write("POST", std::nullopt,
                      QJsonObject{{u"user_id"_s, QString::fromLatin1(userID).toUpper()},
                                  {u"package_name"_s, u"c++"_s},
                                  {u"registry"_s, u"npm"_s},
                                  {u"skipped_version"_s, u"2.0.0"_s}}));
    const auto duplicate = write("POST", std::nullopt, QJsonObject{{u"package_name"_s, u"c++"_s}, {u"registry"_s, u"npm"_s}});
    ASSERT_FALSE(duplicate);
    EXPECT_TRUE(duplicate.error().isDuplicate());
    EXPECT_EQ(duplicate.error().status, 409);

    const auto rows = readAll();
    ASSERT_TRUE(rows && rows->size() == 1);
    const QUuid id(rows->front().id);
    ASSERT_TRUE(write("PATCH", id, QJsonObject{{u"skipped_version"_s, QJsonValue()}}));
    const auto raw = await<QJsonArray>([&](QObject* context, auto done) {
        client->fetchRowsOnce(u"tavrin_packages"_s, token, context, done);
    });
    ASSERT_TRUE(raw && raw->size() == 1);
    EXPECT_TRUE(raw->at(0).toObject().value(u"skipped_version"_s).isNull());
    EXPECT_EQ(raw->at(0).toObject().value(u"package_name"_s), u"c++"_s);

    ASSERT_TRUE(write("DELETE", id, std::nullopt));
    EXPECT_TRUE(readAll().value_or(QList<PackageName>{{}}).isEmpty());

    const auto requests = tableRequests();
    const auto& patch = *std::ranges::find(requests, QByteArray("PATCH"), &LoopbackHttpServer::Request::method);
    EXPECT_EQ(patch.target, "/rest/v1/tavrin_packages?id=eq." + id.toString(QUuid::WithoutBraces).toLatin1());
    EXPECT_EQ(patch.headers.value("content-profile"), "tavrbench");
    EXPECT_EQ(patch.headers.value("prefer"), "return=minimal");
    const auto& remove = *std::ranges::find(requests, QByteArray("DELETE"), &LoopbackHttpServer::Request::method);
    EXPECT_TRUE(remove.body.isEmpty());
    EXPECT_EQ(remove.headers.value("content-type"), "application/json");
    EXPECT_EQ(requests.front().target, "/rest/v1/tavrin_packages");
}

// Row security: another user's token reads none of these rows.
TEST_F(TavrinClientTest, AnotherUserSeesNoneOfTheRows)
{
    ASSERT_TRUE(standIn->insertRows(userID, "tavrin_packages", packages(3)));
    const QByteArray other = standIn->addUser(u"grace@example.com"_s, u"correct horse"_s);
    token = QString::fromLatin1(standIn->accessToken(other, "aal1", 3600));
    EXPECT_EQ(readAll().value_or(QList<PackageName>{{}}).size(), 0);
}
