#include "account/tavrin_client.h"

using namespace Qt::StringLiterals;

void TavrinClient::requestBriefing(const QString& registry, const QString& name, const QString& from,
                                   const QString& to, const QObject* context,
                                   std::function<void(std::expected<void, BriefingFailure>)> done) const
{
    post(u"api/upgrade-briefing"_s, {{u"registry"_s, registry}, {u"name"_s, name}, {u"from"_s, from}, {u"to"_s, to}},
         std::chrono::seconds(150), context,
         [done = std::move(done)](const std::expected<QByteArray, SupabaseError>& reply) {
             if (reply)
                 return done({});
             // A refusal, met on the way to a token or from the web API, is the
             // briefing's refusal; a refused sign-in, a missing session and the
             // network's failures stay as they came.
             const SupabaseError& error = reply.error();
             if (error.kind == SupabaseError::Kind::rejected)
                 return done(std::unexpected(BriefingRefusal{.status = error.status, .code = error.message}));
             done(std::unexpected(error));
         });
}
