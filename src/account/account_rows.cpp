/*
 * Turns one JSON value from the account's tables into one typed row, or into a failure that says
 * where the value broke the rules. Except for the profile, a read wraps the value and its path in
 * a JsonFields, pulls the columns out through it while building the row, and lets that same object
 * judge the result. Column reads return plain values, so a bad column doesn't stop the read; its
 * failure surfaces at the judgement, which therefore has to come last. Columns that need a second
 * step, the briefing's summary and the lockfile's runtime, are filled in between.
 */
#include "account/account_rows.h"

#include "account/json_fields.h"

using namespace Qt::StringLiterals;

std::expected<AccountRows::Package, ReadFailure> AccountRows::Package::read(const QJsonValue& value,
                                                                            const QStringList& path)
{
    JsonFields fields(value, path);
    // A braced list is evaluated left to right and its designators must follow the struct's
    // declaration order, so the columns are read in that order. Moving a field in the header means
    // moving it here too. In versions_by_repo a null value is allowed and stays apart from a
    // missing repository.
    Package row{.id = fields.identifier(u"id"_s),
                .name = fields.optionalText(u"name"_s),
                .package_name = fields.text(u"package_name"_s),
                .registry = fields.optionalText(u"registry"_s),
                .installed_version = fields.optionalText(u"installed_version"_s),
                .latest_version = fields.optionalText(u"latest_version"_s),
                .versions_by_repo = fields.optionalTextMap(u"versions_by_repo"_s, JsonFields::Nulls::allowed),
                .skipped_version = fields.optionalText(u"skipped_version"_s),
                .homepage = fields.optionalText(u"homepage"_s),
                .description = fields.optionalText(u"description"_s),
                .projects = fields.optionalTextList(u"projects"_s),
                .last_checked = fields.optionalDate(u"last_checked"_s)};
    // The row is complete in form even when a column was bad, so it must not leave here except
    // through this judgement.
    return fields.judged(std::move(row));
}

std::expected<AccountRows::Project, ReadFailure> AccountRows::Project::read(const QJsonValue& value,
                                                                            const QStringList& path)
{
    JsonFields fields(value, path);
    // The id and name are required; a project without a repository still reads, with repo left
    // unset.
    Project row{
        .id = fields.identifier(u"id"_s), .name = fields.text(u"name"_s), .repo = fields.optionalText(u"repo"_s)};
    return fields.judged(std::move(row));
}

std::expected<AccountRows::Service, ReadFailure> AccountRows::Service::read(const QJsonValue& value,
                                                                            const QStringList& path)
{
    JsonFields fields(value, path);
    // An absent sort_order stays unset rather than becoming 0, so a caller can tell "no order"
    // from "first".
    Service row{.id = fields.identifier(u"id"_s),
                .service_id = fields.text(u"service_id"_s),
                .sort_order = fields.optionalInteger(u"sort_order"_s),
                .projects = fields.optionalTextList(u"projects"_s),
                .last_alerted_indicator = fields.optionalText(u"last_alerted_indicator"_s)};
    return fields.judged(std::move(row));
}

std::expected<AccountRows::Analysis, ReadFailure> AccountRows::Analysis::read(const QJsonValue& value,
                                                                              const QStringList& path)
{
    JsonFields fields(value, path);
    // The three lists hand each element to decodedAt, which turns an element that its record's
    // decode refuses into a wrongType failure at the path it was given. The manifest updates have
    // the same shape as the blockers and share their record type.
    Analysis row{.id = fields.identifier(u"id"_s),
                 .repo = fields.text(u"repo"_s),
                 .package_name = fields.text(u"package_name"_s),
                 .registry = fields.optionalText(u"registry"_s),
                 .current_version = fields.optionalText(u"current_version"_s),
                 .target_version = fields.optionalText(u"target_version"_s),
                 .state = fields.optionalText(u"state"_s),
                 .blockers = fields.optionalRecords<UpgradeBlocker>(u"blockers"_s, decodedAt<UpgradeBlocker>),
                 .upgrade_plan = fields.optionalRecords<UpgradeStep>(u"upgrade_plan"_s, decodedAt<UpgradeStep>),
                 .unknown_reason = fields.optionalText(u"unknown_reason"_s),
                 .batch_safe = fields.optionalBool(u"batch_safe"_s),
                 .manifest_updates =
                     fields.optionalRecords<UpgradeBlocker>(u"manifest_updates"_s, decodedAt<UpgradeBlocker>),
                 .dependency_kind = fields.optionalText(u"dependency_kind"_s)};
    return fields.judged(std::move(row));
}

std::expected<AccountRows::Briefing, ReadFailure> AccountRows::Briefing::read(const QJsonValue& value,
                                                                              const QStringList& path)
{
    JsonFields fields(value, path);
    // The summary starts unset because it needs its own decoder, run below once the plain columns
    // are read.
    Briefing row{.id = fields.identifier(u"id"_s),
                 .registry = fields.text(u"registry"_s),
                 .name = fields.text(u"name"_s),
                 .version = fields.text(u"version"_s),
                 .source_kind = fields.optionalText(u"source_kind"_s),
                 .source_url = fields.optionalText(u"source_url"_s),
                 .summary = std::nullopt};
    // A row with no summary skips this block and is still a good briefing.
    if (const auto summary = fields.optionalObject(u"summary"_s)) {
        auto body = ReleaseSummaryBody::fromJson(*summary);
        // A summary that is there but can't be decoded fails the row instead of passing as absent.
        // The failure is made here, with the summary's own path, and given to fields so that the
        // judgement below sees it.
        if (body)
            row.summary = std::move(*body);
        else
            fields.adopt(
                ReadFailure{.kind = ReadFailure::Kind::wrongType, .path = fields.path(u"summary"_s), .detail = {}});
    }
    return fields.judged(std::move(row));
}

std::expected<AccountRows::Lockfile, ReadFailure> AccountRows::Lockfile::read(const QJsonValue& value,
                                                                              const QStringList& path)
{
    JsonFields fields(value, path);
    // This row has no id column to read; both halves of its key, repo and registry, are required
    // text instead.
    Lockfile row{.repo = fields.text(u"repo"_s),
                 .registry = fields.text(u"registry"_s),
                 .lockfile = fields.optionalText(u"lockfile"_s),
                 .runtime = std::nullopt};
    // Null values are refused here, unlike in a package's versions_by_repo, because the row's map
    // holds plain strings and couldn't tell a null from an empty text.
    if (const auto runtime = fields.optionalTextMap(u"runtime"_s, JsonFields::Nulls::refused)) {
        QMap<QString, QString> texts;
        // The map reader yields optional values whichever null rule it is given, so each is
        // unwrapped into the plain map: an entry "node" holding "20" becomes "node" to "20".
        for (auto entry = runtime->cbegin(); entry != runtime->cend(); ++entry)
            texts.insert(entry.key(), entry.value().value_or(QString()));
        row.runtime = std::move(texts);
    }
    return fields.judged(std::move(row));
}

std::expected<AccountRows::Account, ReadFailure> AccountRows::Account::read(const QJsonValue& value,
                                                                            const QStringList& path)
{
    JsonFields fields(value, path);
    Account row{.id = fields.identifier(u"id"_s),
                .username = fields.text(u"username"_s),
                .account_type = fields.optionalText(u"account_type"_s),
                .created_at = fields.optionalDate(u"created_at"_s)};
    return fields.judged(std::move(row));
}

std::expected<AccountRows::Profile, ReadFailure> AccountRows::Profile::read(const QJsonValue& value,
                                                                            const QStringList& path)
{
    // The profile is judged whole by its own decode, so no JsonFields is needed. A refusal carries
    // the path of the row, not of the column at fault.
    auto profile = decodedAt<TavrinProfile>(value, path);
    if (!profile)
        return std::unexpected(profile.error());
    return Profile{std::move(*profile)};
}
