/*
 * Translates account rows into cached model objects, with one keyOf, update and made overload for
 * each kind. The reconcile template picks them by type: keyOf finds the object that belongs to a
 * row, update overwrites an object found, and made builds one where none was. made ends in the
 * same update, so new and existing objects get their fields by the same rules. The updates leave
 * the identifying key alone, which a new object receives when it is constructed.
 */
#include "account/stack_reconcile.h"

#include "model/tavrin_analysis.h"
#include "model/tavrin_briefing.h"
#include "model/tavrin_lockfile.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "model/tavrin_service.h"

QUuid StackReconcile::keyOf(const TavrinPackage& object)
{
    return object.id();
}

QUuid StackReconcile::keyOf(const TavrinProjectRef& object)
{
    return object.id();
}

QUuid StackReconcile::keyOf(const TavrinService& object)
{
    return object.id();
}

QUuid StackReconcile::keyOf(const TavrinAnalysis& object)
{
    return object.id();
}

QUuid StackReconcile::keyOf(const TavrinBriefing& object)
{
    return object.id();
}

QString StackReconcile::keyOf(const TavrinLockfile& object)
{
    // Must give the same text as the row's key(), which reconcile looks up here. If the two
    // differed, a read would delete the cached lockfile and insert a new one in its place.
    return object.repo() + u'|' + object.registry();
}

// Absent values are written as defaults and not skipped, because the object may hold values from
// an earlier read that the row no longer has.
void StackReconcile::update(TavrinPackage& object, const AccountRows::Package& row, const QDateTime& fetchedAt)
{
    object.setPackageName(row.package_name);
    // A row without a display name shows the package name.
    object.setName(row.name.value_or(row.package_name));
    object.setRegistry(row.registry.value_or(QString()));
    object.setInstalledVersion(row.installed_version);
    object.setLatestVersion(row.latest_version);
    // A repository without a version is left out.
    TextMap versions;
    // Held in a local so that both iterators below belong to the same map. With app at 1.2 and
    // site at null, the result holds app alone.
    const auto byRepo = row.versions_by_repo.value_or(QMap<QString, std::optional<QString>>());
    for (auto entry = byRepo.cbegin(); entry != byRepo.cend(); ++entry)
        if (entry.value())
            versions.insert(entry.key(), *entry.value());
    // Replaces the whole map, so a repository gone from the row goes from the object too.
    object.setVersionsByRepo(versions);
    object.setSkippedVersion(row.skipped_version);
    object.setHomepage(row.homepage.value_or(QString()));
    object.setSummary(row.description.value_or(QString()));
    object.setProjects(row.projects.value_or(QStringList()));
    object.setLastChecked(row.last_checked);
    object.setFetchedAt(fetchedAt);
}

void StackReconcile::update(TavrinProjectRef& object, const AccountRows::Project& row, const QDateTime& fetchedAt)
{
    // Whether the repository is scanned is the stack read's to say.
    object.setName(row.name);
    object.setRepo(row.repo);
    object.setFetchedAt(fetchedAt);
}

void StackReconcile::update(TavrinService& object, const AccountRows::Service& row, const QDateTime& fetchedAt)
{
    object.setServiceID(row.service_id);
    // Rows without an order count as 0, so they share a place with rows that are explicitly 0.
    object.setSortOrder(row.sort_order.value_or(0));
    object.setProjects(row.projects.value_or(QStringList()));
    object.setLastAlertedIndicator(row.last_alerted_indicator);
    object.setFetchedAt(fetchedAt);
}

void StackReconcile::update(TavrinAnalysis& object, const AccountRows::Analysis& row, const QDateTime& fetchedAt)
{
    object.setRepo(row.repo);
    object.setPackageName(row.package_name);
    object.setRegistry(row.registry.value_or(QString()));
    object.setCurrentVersion(row.current_version);
    object.setTargetVersion(row.target_version.value_or(QString()));
    // A missing state becomes the text "unknown", not an empty string.
    object.setStateRaw(row.state.value_or(QStringLiteral("unknown")));
    object.setBlockers(row.blockers.value_or(QList<UpgradeBlocker>()));
    object.setUpgradePlan(row.upgrade_plan.value_or(QList<UpgradeStep>()));
    object.setUnknownReason(row.unknown_reason);
    // An analysis that does not say it is batch safe counts as not safe.
    object.setBatchSafe(row.batch_safe.value_or(false));
    object.setManifestUpdates(row.manifest_updates.value_or(QList<UpgradeBlocker>()));
    object.setDependencyKind(row.dependency_kind);
    object.setFetchedAt(fetchedAt);
}

void StackReconcile::update(TavrinBriefing& object, const AccountRows::Briefing& row, const QDateTime& fetchedAt)
{
    object.setRegistry(row.registry);
    object.setName(row.name);
    object.setVersion(row.version);
    object.setSourceKind(row.source_kind.value_or(QString()));
    object.setSourceURL(row.source_url);
    object.setSummary(row.summary);
    object.setFetchedAt(fetchedAt);
}

void StackReconcile::update(TavrinLockfile& object, const AccountRows::Lockfile& row, const QDateTime& fetchedAt)
{
    // The repository and registry are the key and stay as they are.
    object.setLockfile(row.lockfile);
    object.setRuntime(row.runtime.value_or(TextMap()));
    object.setFetchedAt(fetchedAt);
}

namespace {

// The extra arguments go to the object's constructor and must carry its key, since update does not
// set it. The update then fills in the remaining fields and stamps the time of the read.
template <typename Object, typename Row, typename... Args>
std::shared_ptr<Object> madeAndUpdated(const Row& row, const QDateTime& fetchedAt, Args&&... args)
{
    auto object = ModelObject::make<Object>(std::forward<Args>(args)...);
    StackReconcile::update(*object, row, fetchedAt);
    return object;
}

} // namespace

std::shared_ptr<TavrinPackage> StackReconcile::made(const AccountRows::Package& row, const QDateTime& fetchedAt)
{
    return madeAndUpdated<TavrinPackage>(row, fetchedAt, row.id, row.package_name);
}

std::shared_ptr<TavrinProjectRef> StackReconcile::made(const AccountRows::Project& row, const QDateTime& fetchedAt)
{
    return madeAndUpdated<TavrinProjectRef>(row, fetchedAt, row.id, row.name, row.repo);
}

std::shared_ptr<TavrinService> StackReconcile::made(const AccountRows::Service& row, const QDateTime& fetchedAt)
{
    return madeAndUpdated<TavrinService>(row, fetchedAt, row.id, row.service_id);
}

std::shared_ptr<TavrinAnalysis> StackReconcile::made(const AccountRows::Analysis& row, const QDateTime& fetchedAt)
{
    return madeAndUpdated<TavrinAnalysis>(row, fetchedAt, row.id, row.repo, row.package_name);
}

std::shared_ptr<TavrinBriefing> StackReconcile::made(const AccountRows::Briefing& row, const QDateTime& fetchedAt)
{
    return madeAndUpdated<TavrinBriefing>(row, fetchedAt, row.id, row.registry, row.name, row.version);
}

std::shared_ptr<TavrinLockfile> StackReconcile::made(const AccountRows::Lockfile& row, const QDateTime& fetchedAt)
{
    // A lockfile has no id among its arguments: repository and registry together identify it, and
    // this is where they are set.
    return madeAndUpdated<TavrinLockfile>(row, fetchedAt, row.repo, row.registry);
}
