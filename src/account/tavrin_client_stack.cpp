#include "account/tavrin_client.h"
#include "platform/counted_text.h"

#include "account/stack_reconcile.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_briefing.h"
#include "model/tavrin_lockfile.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "model/tavrin_service.h"
#include "platform/log.h"
#include "platform/store/store_health.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Every row of the stack tables, held until the last read has answered.
struct StackRows {
    QList<AccountRows::Package> packages;
    QList<AccountRows::Project> projects;
    QList<AccountRows::Service> services;
    QList<AccountRows::Analysis> analyses;
    QList<AccountRows::Briefing> briefings;
    QList<AccountRows::Lockfile> lockfiles;
    std::optional<TavrinProfile> profile;
};

SupabaseError storeFailure(const StoreError& error)
{
    SupabaseError failure = SupabaseError::of(SupabaseError::Kind::store);
    failure.message = error.message();
    return failure;
}

// Whether each project's repository is among the profile's scanned ones; no
// list at all scans every repository.
std::expected<void, StoreError> markScanned(ModelContext& caches, const TavrinProfile& profile)
{
    const auto references = caches.fetch<TavrinProjectRef>();
    if (!references)
        return std::unexpected(references.error());
    const QStringList keys = profile.scanRepoKeys();
    for (TavrinProjectRef* reference : *references) {
        const std::optional<QString> repo = reference->repo();
        reference->setIsScanned(repo && (!profile.scan_repos || keys.contains(*repo)));
    }
    return {};
}

// Makes the caches what the rows say, in one stretch without a wait, and
// saves once, on the pool: from here on every fetch of the caches answers with
// the rows, while the write goes on.
std::expected<TavrinClient::StackCounts, SupabaseError> applyStack(const StackRows& rows, ModelContext& caches)
{
    using namespace StackReconcile;
    const QDateTime fetchedAt = QDateTime::currentDateTimeUtc();
    const auto changed = [&]() -> std::expected<void, StoreError> {
        auto step = reconcile<TavrinPackage>(rows.packages, caches, fetchedAt);
        if (step)
            step = reconcile<TavrinProjectRef>(rows.projects, caches, fetchedAt);
        if (step && rows.profile)
            step = markScanned(caches, *rows.profile);
        if (step)
            step = reconcile<TavrinService>(rows.services, caches, fetchedAt);
        if (step)
            step = reconcile<TavrinAnalysis>(rows.analyses, caches, fetchedAt);
        if (step)
            step = reconcile<TavrinBriefing>(rows.briefings, caches, fetchedAt);
        if (step)
            step = reconcile<TavrinLockfile>(rows.lockfiles, caches, fetchedAt);
        return step;
    }();
    if (!changed)
        return std::unexpected(storeFailure(changed.error()));
    // The caches are not synced: no pre-save stamp, and a good save leaves the
    // store's health as it was. A refused write leaves the rows pending for the
    // next save.
    caches.saveInBackground([](std::expected<void, StoreError> saved) {
        if (!saved)
            StoreHealth::shared().record(saved.error(), u"a Stack read"_s);
    });
    qCDebug(lcTavrin).noquote() << u"Read %1, %2"_s.arg(countedText(rows.packages.size(), u"package", u"packages"),
                                                         countedText(rows.projects.size(), u"project", u"projects"));
    return TavrinClient::StackCounts{rows.packages.size(), rows.projects.size(), rows.services.size(),
                                     rows.analyses.size(), rows.briefings.size()};
}

// The stack read under way. Its table reads run at once and answer in any
// order; the read answers with the failure of the first table, in the
// tables' order, that failed, or makes the caches the rows once every read,
// the profile's too, is in.
struct StackRead {
    StackRows rows;
    // Each table read's outcome in the tables' order, none while it runs.
    std::array<std::optional<std::expected<void, SupabaseError>>, 6> outcomes;
    bool profileRead = false;
    QPointer<ModelContext> caches;
    // Emptied once it has answered.
    TavrinClient::Done<TavrinClient::StackCounts> done;

    void settle()
    {
        if (!done)
            return;
        for (const auto& outcome : outcomes) {
            if (!outcome)
                return;
            if (!*outcome)
                return std::exchange(done, {})(std::unexpected(outcome->error()));
        }
        if (profileRead && caches)
            std::exchange(done, {})(applyStack(rows, *caches));
    }
};

// Reads the table of `index` whole into `slot`.
template <typename Row>
void readTable(const TavrinClient& client, qsizetype index, const QString& table, const QString& order,
               const QString& token, const QObject* context, const std::shared_ptr<StackRead>& read,
               QList<Row> StackRows::*slot)
{
    client.fetchAll<Row>(table, order, token, context,
                         [index, read, slot](std::expected<QList<Row>, SupabaseError> rows) {
                             auto& outcome = read->outcomes[size_t(index)];
                             if (rows) {
                                 read->rows.*slot = std::move(*rows);
                                 outcome.emplace();
                             } else {
                                 outcome = std::unexpected(rows.error());
                             }
                             read->settle();
                         });
}

} // namespace

void TavrinClient::readStack(ModelContext& caches, const QObject* context, Done<StackCounts> done) const
{
    const TavrinClient client = *this;
    const QPointer<ModelContext> guard(&caches);
    m_auth->bearerToken(context, [client, guard, context, done = std::move(done)](std::expected<QString, SupabaseError> token) {
        if (!token)
            return done(std::unexpected(token.error()));
        if (guard)
            client.readStackTables(*token, *guard, context, done);
    });
}

void TavrinClient::readStackTables(const QString& token, ModelContext& caches, const QObject* context,
                                   Done<StackCounts> done) const
{
    const auto read = std::make_shared<StackRead>();
    read->caches = &caches;
    read->done = std::move(done);
    const QString id = u"id"_s;
    readTable(*this, 0, u"tavrin_packages"_s, id, token, context, read, &StackRows::packages);
    readTable(*this, 1, u"tavrin_projects"_s, id, token, context, read, &StackRows::projects);
    readTable(*this, 2, u"tavrin_services"_s, id, token, context, read, &StackRows::services);
    readTable(*this, 3, u"tavrin_analyses"_s, id, token, context, read, &StackRows::analyses);
    readTable(*this, 4, u"tavrin_briefings"_s, id, token, context, read, &StackRows::briefings);
    readTable(*this, 5, u"tavrin_lockfiles"_s, u"repo,registry"_s, token, context, read, &StackRows::lockfiles);
    // A profile that cannot be read leaves the scan marks as they are.
    readProfile(token, context, [read](std::expected<std::optional<TavrinProfile>, SupabaseError> profile) {
        if (profile)
            read->rows.profile = *profile;
        read->profileRead = true;
        read->settle();
    });
}

void TavrinClient::profile(const QObject* context, Done<std::optional<TavrinProfile>> done) const
{
    const TavrinClient client = *this;
    m_auth->bearerToken(context, [client, context, done = std::move(done)](std::expected<QString, SupabaseError> token) {
        if (!token)
            return done(std::unexpected(token.error()));
        client.readProfile(*token, context, done);
    });
}

void TavrinClient::readProfile(const QString& token, const QObject* context,
                               Done<std::optional<TavrinProfile>> done) const
{
    const QString table = u"tavrin_profile"_s;
    const std::optional<QString> user = m_auth->userID();
    if (!user)
        return done(std::unexpected(SupabaseError::of(SupabaseError::Kind::notSignedIn)));
    // Asked by id: a table whose row security lets more than the user's own
    // row through must still not hand this account another user's profile.
    fetchRows<AccountRows::Profile>(
        table, token, context,
        [table, user = QUuid::fromString(*user), done = std::move(done)](
            std::expected<QList<AccountRows::Profile>, SupabaseError> profiles) {
            if (!profiles)
                return done(std::unexpected(profiles.error()));
            if (profiles->isEmpty())
                return done(std::nullopt);
            const TavrinProfile& profile = profiles->first().profile;
            if (profile.id != user)
                return done(std::unexpected(readFailure(
                    table, ReadFailure{.kind = ReadFailure::Kind::other,
                                       .path = {u"0"_s, u"id"_s},
                                       .detail = u"the profile of another user"_s})));
            done(profile);
        },
        {{u"id"_s, u"eq."_s + user->toLower()}});
}
