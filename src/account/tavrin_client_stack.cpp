#include "account/tavrin_client.h"

#include "account/stack_reconcile.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_briefing.h"
#include "model/tavrin_lockfile.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "model/tavrin_service.h"
#include "platform/log.h"
#include "platform/store/store_health.h"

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

// Reads one table whole into `slot`, then goes on; a failure ends the read.
template <typename Row, typename Next>
void readTable(const TavrinClient& client, const QString& table, const QString& order, const QString& token,
               const QObject* context, QList<Row>& slot, const TavrinClient::Done<TavrinClient::StackCounts>& done,
               Next next)
{
    client.fetchAll<Row>(table, order, token, context,
                         [&slot, done, next](std::expected<QList<Row>, SupabaseError> rows) {
                             if (!rows)
                                 return done(std::unexpected(rows.error()));
                             slot = std::move(*rows);
                             next();
                         });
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
    qCDebug(lcTavrin, "Read %lld packages, %lld projects", qlonglong(rows.packages.size()),
            qlonglong(rows.projects.size()));
    return TavrinClient::StackCounts{rows.packages.size(), rows.projects.size(), rows.services.size(),
                                     rows.analyses.size(), rows.briefings.size()};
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
    const auto rows = std::make_shared<StackRows>();
    const QPointer<ModelContext> guard(&caches);
    const TavrinClient client = *this;
    const auto finish = [client, rows, guard, token, context, done] {
        // A profile that cannot be read leaves the scan marks as they are.
        client.readProfile(token, context, [rows, guard, done](std::expected<std::optional<TavrinProfile>, SupabaseError> profile) {
            if (profile)
                rows->profile = *profile;
            if (guard)
                done(applyStack(*rows, *guard));
        });
    };
    const QString id = u"id"_s;
    readTable(client, u"tavrin_packages"_s, id, token, context, rows->packages, done, [=] {
        readTable(client, u"tavrin_projects"_s, id, token, context, rows->projects, done, [=] {
            readTable(client, u"tavrin_services"_s, id, token, context, rows->services, done, [=] {
                readTable(client, u"tavrin_analyses"_s, id, token, context, rows->analyses, done, [=] {
                    readTable(client, u"tavrin_briefings"_s, id, token, context, rows->briefings, done, [=] {
                        readTable(client, u"tavrin_lockfiles"_s, u"repo,registry"_s, token, context,
                                  rows->lockfiles, done, finish);
                    });
                });
            });
        });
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
