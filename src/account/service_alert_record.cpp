/*
 * Builds the callback that writes an alert level to a platform's row and reports the outcome,
 * reducing an account error to its description.
 */
#include "account/service_alert_record.h"

#include "account/tavrin_client.h"

using namespace Qt::StringLiterals;

ServiceWatch::Record serviceAlertRecord(SupabaseAuth& auth, HTTPTransport& transport)
{
    return [&auth, &transport](const QUuid& id, std::optional<ServiceIndicator> level, QObject* context,
                               ServiceWatch::RecordDone done) {
        // No level is sent as an explicit null; leaving the member out would give the PATCH
        // nothing to clear.
        const QJsonObject body{{u"last_alerted_indicator"_s, level ? QJsonValue(rawText(*level)) : QJsonValue()}};
        TavrinClient(auth, transport)
            .writeRows("PATCH", u"tavrin_services"_s, id, body, context,
                       [done = std::move(done)](std::expected<void, SupabaseError> written) {
                           if (!written)
                               return done(std::unexpected(written.error().errorDescription()));
                           done({});
                       });
    };
}
