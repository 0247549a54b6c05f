#include "account_fixture.h"

#include "account/service_alert_record.h"

using namespace Qt::StringLiterals;

namespace {

class ServiceAlertRecordTest : public AccountFixture {
protected:
    std::expected<void, QString> record(SupabaseAuth& auth, const QUuid& id, std::optional<ServiceIndicator> level)
    {
        std::optional<std::expected<void, QString>> outcome;
        QObject context;
        serviceAlertRecord(auth, transport)(id, level, &context, [&outcome](std::expected<void, QString> answer) {
            outcome = std::move(answer);
        });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(std::unexpected(u"no answer"_s));
    }

    QJsonValue storedLevel(SupabaseAuth& auth)
    {
        const QString token = *auth.accessToken();
        const auto rows = await<QJsonArray>([&](QObject* context, auto done) {
            TavrinClient(auth, transport).fetchRowsOnce(u"tavrin_services"_s, token, context, done);
        });
        EXPECT_TRUE(rows && rows->size() == 1);
        return rows.value_or(QJsonArray()).at(0).toObject().value(u"last_alerted_indicator"_s);
    }
};

TEST_F(ServiceAlertRecordTest, TheAlertedLevelLandsInThePlatformsRow)
{
    auto auth = signedIn();
    const QUuid id = QUuid::createUuid();
    ASSERT_TRUE(await<void>([&](QObject* context, auto done) {
        TavrinClient(*auth, transport)
            .writeRows("POST", u"tavrin_services"_s, std::nullopt,
                       QJsonObject{{u"id"_s, id.toString(QUuid::WithoutBraces)},
                                   {u"user_id"_s, QString::fromLatin1(userID).toUpper()},
                                   {u"service_id"_s, u"github"_s},
                                   {u"sort_order"_s, 0}},
                       context, done);
    }));

    ASSERT_TRUE(record(*auth, id, ServiceIndicator::major));
    EXPECT_EQ(storedLevel(*auth), QJsonValue(u"major"_s));
    ASSERT_TRUE(record(*auth, id, std::nullopt));
    EXPECT_TRUE(storedLevel(*auth).isNull());
}

} // namespace
