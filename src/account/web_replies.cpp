/*
 * Reads reply bodies into typed records. A reader parses the bytes, stops there if that fails,
 * then takes its fields through one `JsonFields`, which remembers a failed read. `judgedReply`
 * looks at that memory last and lets the record out only if there is none; `refusalCode` makes the
 * same check itself but turns any failure into no code.
 */
#include "account/web_replies.h"

#include "account/account_rows.h"
#include "account/json_fields.h"

using namespace Qt::StringLiterals;

namespace {

// The field reads return plain values, so a bad field does not show in the record itself. Call
// this after the last read, or a later failure would go unnoticed.
template <typename Record> std::expected<Record, ReadFailure> judgedReply(const JsonFields& fields, Record record)
{
    if (fields.failure())
        return std::unexpected(*fields.failure());
    return record;
}

// Has the signature `records` expects of an element reader: the element and its path within the
// body.
std::expected<WebReplies::GitHubRegistration::Installation, ReadFailure> installationAt(const QJsonValue& value,
                                                                                      const QStringList& path)
{
    JsonFields fields(value, path);
    WebReplies::GitHubRegistration::Installation installation{.installationId = fields.integer(u"installationId"_s),
                                                              .accountLogin = fields.text(u"accountLogin"_s),
                                                              .accountType = fields.text(u"accountType"_s)};
    return judgedReply(fields, installation);
}

} // namespace

std::expected<WebReplies::GitHubRegistration, ReadFailure> WebReplies::GitHubRegistration::read(const QByteArray& body)
{
    const auto value = JsonFields::parse(body);
    if (!value)
        return std::unexpected(value.error());
    JsonFields fields(*value);
    // The whole record is built before it is judged, so failures in the list and in the slug are
    // both seen.
    GitHubRegistration reply{.installations = fields.records<Installation>(u"installations"_s, installationAt),
                             .slug = fields.optionalText(u"slug"_s)};
    return judgedReply(fields, std::move(reply));
}

std::expected<WebReplies::ScanPayload, ReadFailure> WebReplies::ScanPayload::read(const QByteArray& body)
{
    using AccountRows::decodedAt;
    const auto value = JsonFields::parse(body);
    if (!value)
        return std::unexpected(value.error());
    JsonFields fields(*value);
    ScanPayload reply{
        .packages = fields.records<ScanResult::Package>(u"packages"_s, decodedAt<ScanResult::Package>),
        .stacks = fields.records<ScanResult::Stack>(u"stacks"_s, decodedAt<ScanResult::Stack>),
        .reposScanned = fields.integer(u"reposScanned"_s),
        .skipped = fields.optionalRecords<ScanResult::Skipped>(u"skipped"_s, decodedAt<ScanResult::Skipped>)};
    return judgedReply(fields, std::move(reply));
}

std::expected<WebReplies::Listing, ReadFailure> WebReplies::Listing::read(const QByteArray& body)
{
    const auto value = JsonFields::parse(body);
    if (!value)
        return std::unexpected(value.error());
    JsonFields fields(*value);
    // An "error" text is an ordinary field here: a listing that carries one is still a successful
    // read, and the caller has to look at it.
    Listing reply{.repos = fields.records<ScanRepo>(u"repos"_s, AccountRows::decodedAt<ScanRepo>),
                  .unreadable = fields.optionalInteger(u"unreadable"_s),
                  .error = fields.optionalText(u"error"_s)};
    return judgedReply(fields, std::move(reply));
}

// Two levels of absence: an unreadable body is a `ReadFailure`, while a readable one may still
// hold no token. Callers must check both.
std::expected<std::optional<QString>, ReadFailure> WebReplies::readAccessToken(const QByteArray& body)
{
    const auto value = JsonFields::parse(body);
    if (!value)
        return std::unexpected(value.error());
    JsonFields fields(*value);
    const std::optional<QString> token = fields.optionalText(u"access_token"_s);
    return judgedReply(fields, token);
}

std::optional<QString> WebReplies::refusalCode(const QByteArray& body)
{
    const auto value = JsonFields::parse(body);
    if (!value)
        return std::nullopt;
    JsonFields fields(*value);
    const std::optional<QString> code = fields.optionalText(u"code"_s);
    // A "code" that is not text counts as none, as with {"code": 5}, so the caller needs no second
    // error path while handling a refusal.
    return fields.failure() ? std::nullopt : code;
}
