#include "relay/pairing_records.h"

#include "relay/record_fields.h"

namespace MacLink {

QJsonObject PairRequest::toJson() const
{
    QJsonObject object{{QStringLiteral("key"), key}, {QStringLiteral("name"), name}, {QStringLiteral("kind"), kind}};
    putOptional(object, QStringLiteral("agreementKey"), agreementKey);
    putOptional(object, QStringLiteral("macKey"), macKey);
    putOptional(object, QStringLiteral("commitment"), commitment);
    return object;
}

std::expected<PairRequest, LinkError> PairRequest::fromJson(const QJsonValue& value)
{
    RecordFields fields(value);
    PairRequest request;
    request.key = fields.text(QStringLiteral("key"));
    request.name = fields.text(QStringLiteral("name"));
    request.kind = fields.text(QStringLiteral("kind"));
    request.agreementKey = fields.optionalText(QStringLiteral("agreementKey"));
    request.macKey = fields.optionalText(QStringLiteral("macKey"));
    request.commitment = fields.optionalText(QStringLiteral("commitment"));
    return fields.result(std::move(request));
}

QJsonObject PairChallenge::toJson() const
{
    return {{QStringLiteral("nonce"), nonce}};
}

std::expected<PairChallenge, LinkError> PairChallenge::fromJson(const QJsonValue& value)
{
    RecordFields fields(value);
    PairChallenge challenge{.nonce = fields.text(QStringLiteral("nonce"))};
    return fields.result(std::move(challenge));
}

QJsonObject PairReveal::toJson() const
{
    return {{QStringLiteral("nonce"), nonce}};
}

std::expected<PairReveal, LinkError> PairReveal::fromJson(const QJsonValue& value)
{
    RecordFields fields(value);
    PairReveal reveal{.nonce = fields.text(QStringLiteral("nonce"))};
    return fields.result(std::move(reveal));
}

QJsonObject MacKeyReply::toJson() const
{
    QJsonObject object{{QStringLiteral("key"), key}};
    putOptional(object, QStringLiteral("pairing"), pairing);
    return object;
}

std::expected<MacKeyReply, LinkError> MacKeyReply::fromJson(const QJsonValue& value)
{
    RecordFields fields(value);
    MacKeyReply reply;
    reply.key = fields.text(QStringLiteral("key"));
    reply.pairing = fields.optionalInteger(QStringLiteral("pairing"));
    return fields.result(std::move(reply));
}

std::expected<Done, LinkError> Done::fromJson(const QJsonValue& value)
{
    return RecordFields(value).result(Done{});
}

QJsonObject Refusal::toJson() const
{
    return {{QStringLiteral("error"), error}};
}

std::expected<Refusal, LinkError> Refusal::fromJson(const QJsonValue& value)
{
    RecordFields fields(value);
    Refusal refusal{.error = fields.text(QStringLiteral("error"))};
    return fields.result(std::move(refusal));
}

} // namespace MacLink
