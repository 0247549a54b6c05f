#pragma once

#include "account/read_failure.h"
#include "model/release_summary_body.h"
#include "model/upgrade_blocker.h"
#include "model/upgrade_step.h"
#include "stack/tavrin_profile.h"

#include <QDateTime>
#include <QJsonValue>
#include <QMap>
#include <QStringList>
#include <QUuid>

#include <expected>
#include <optional>

// The rows of the account's tables as the row-table service sends them, each
// read whole by the account's rules (JsonFields): keys exactly as the columns
// are spelled, an optional column may be missing or null, a present value must
// have its type, columns not listed are ignored. They hold what arrived and
// fill in nothing; the stack caches decide what an absent column becomes.
namespace AccountRows {

struct Package {
    QUuid id;
    std::optional<QString> name;
    QString package_name;
    std::optional<QString> registry;
    std::optional<QString> installed_version;
    std::optional<QString> latest_version;
    // A repository mapped to none has no version.
    std::optional<QMap<QString, std::optional<QString>>> versions_by_repo;
    std::optional<QString> skipped_version;
    std::optional<QString> homepage;
    std::optional<QString> description;
    std::optional<QStringList> projects;
    std::optional<QDateTime> last_checked;

    static std::expected<Package, ReadFailure> read(const QJsonValue& value, const QStringList& path);
};

struct Project {
    QUuid id;
    QString name;
    std::optional<QString> repo;

    static std::expected<Project, ReadFailure> read(const QJsonValue& value, const QStringList& path);
};

struct Service {
    QUuid id;
    QString service_id;
    std::optional<qint64> sort_order;
    std::optional<QStringList> projects;
    std::optional<QString> last_alerted_indicator;

    static std::expected<Service, ReadFailure> read(const QJsonValue& value, const QStringList& path);
};

struct Analysis {
    QUuid id;
    QString repo;
    QString package_name;
    std::optional<QString> registry;
    std::optional<QString> current_version;
    std::optional<QString> target_version;
    std::optional<QString> state;
    std::optional<QList<UpgradeBlocker>> blockers;
    std::optional<QList<UpgradeStep>> upgrade_plan;
    std::optional<QString> unknown_reason;
    std::optional<bool> batch_safe;
    std::optional<QList<UpgradeBlocker>> manifest_updates;
    std::optional<QString> dependency_kind;

    static std::expected<Analysis, ReadFailure> read(const QJsonValue& value, const QStringList& path);
};

struct Briefing {
    QUuid id;
    QString registry;
    QString name;
    QString version;
    std::optional<QString> source_kind;
    std::optional<QString> source_url;
    std::optional<ReleaseSummaryBody> summary;

    static std::expected<Briefing, ReadFailure> read(const QJsonValue& value, const QStringList& path);
};

// No id: the repository and the registry name it.
struct Lockfile {
    QString repo;
    QString registry;
    std::optional<QString> lockfile;
    std::optional<QMap<QString, QString>> runtime;

    QString key() const { return repo + u'|' + registry; }
    static std::expected<Lockfile, ReadFailure> read(const QJsonValue& value, const QStringList& path);
};

// A linked GitHub or GitLab account; the table it came from tells which.
struct Account {
    QUuid id;
    QString username;
    std::optional<QString> account_type;
    std::optional<QDateTime> created_at;

    static std::expected<Account, ReadFailure> read(const QJsonValue& value, const QStringList& path);
};

// The profile row.
struct Profile {
    TavrinProfile profile;

    static std::expected<Profile, ReadFailure> read(const QJsonValue& value, const QStringList& path);
};

// A record whose own `decode` judges it whole, read at `path`: a value it
// refuses is not what this build expects there.
template <typename Record>
std::expected<Record, ReadFailure> decodedAt(const QJsonValue& value, const QStringList& path)
{
    std::optional<Record> record = Record::decode(value);
    if (!record)
        return std::unexpected(ReadFailure{.kind = ReadFailure::Kind::wrongType, .path = path, .detail = {}});
    return std::move(*record);
}

} // namespace AccountRows
