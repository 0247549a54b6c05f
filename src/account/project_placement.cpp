#include "account/project_placement.h"

#include "account/tavrin_client.h"
#include "account/placement_notices.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "model/tavrin_package.h"
#include "platform/log.h"
#include "platform/store/model_context.h"

using namespace Qt::StringLiterals;

namespace {

// The project other than `project` that has a live repository under `key`,
// letter case aside.
Project* placementHolder(const Project* project, const QString& key, const ModelContext& context)
{
    for (Project* other : context.fetch<Project>().value_or(QList<Project*>{})) {
        const RemoteSource* remote = other->remote();
        if (other != project && !other->isDeleted() && remote && !remote->isDeleted() &&
            remote->key().compare(key, Qt::CaseInsensitive) == 0)
            return other;
    }
    return nullptr;
}

void savePlacement(ModelContext& context, PlacementNotices& notices)
{
    // A failed save is shown by the store's health; the link stays in memory.
    (void)saveBench(context);
    notices.packagesChanged();
}

// The first category that links to GitHub, else the first, else none.
Category* defaultCategory(const ModelContext& context)
{
    const QList<Category*> categories = context.fetch<Category>().value_or(QList<Category*>{});
    const auto linked = std::ranges::find_if(categories, [](const Category* category) { return category->linksToGitHub(); });
    return linked != categories.end() ? *linked : categories.value(0);
}

// "github" or "gitlab", ":", an owner, "/" and a name that may have more "/".
struct RepositoryKey {
    Provider provider;
    QString owner;
    QString name;
};
std::optional<RepositoryKey> readKey(const QString& key)
{
    const qsizetype colon = key.indexOf(u':');
    const QString word = colon < 0 ? key : key.first(colon);
    const QString path = colon < 0 ? QString() : key.sliced(colon + 1);
    const std::optional<Provider> provider = fromRawText<Provider>(word);
    const qsizetype slash = path.indexOf(u'/');
    if (colon < 0 || !provider || slash <= 0 || slash == path.size() - 1)
        return std::nullopt;
    return RepositoryKey{*provider, path.first(slash), path.sliced(slash + 1)};
}

// The signed-in account's id, none for someone signed out or an id that is
// no UUID.
std::optional<QUuid> accountID(const SupabaseAuth* account)
{
    if (!account || !account->userID())
        return std::nullopt;
    const QUuid id = QUuid::fromString(*account->userID());
    return id.isNull() ? std::nullopt : std::optional(id);
}

// The first scan of a placed repository, written into the cached packages'
// rows; its failure is only noted for the stack's screens.
void firstScan(const TavrinClient& client, const QString& key, const QString& slug, const QPointer<ModelContext>& context,
               PlacementNotices& notices, const QObject* receiver, const ProjectPlacement::Done& done)
{
    const auto finish = [&notices, slug, done](const std::optional<SupabaseError>& failure) {
        if (failure)
            notices.notePackages(u"Connected "_s + slug + u", but its first scan didn't run: "_s + failure->errorDescription());
        notices.packagesChanged();
        done({});
    };
    client.scan({key}, receiver, [client, context, receiver, finish](std::expected<ScanResult, SupabaseError> result) {
        if (!result)
            return finish(result.error());
        QList<const TavrinPackage*> cached;
        if (context)
            for (const TavrinPackage* package : context->fetch<TavrinPackage>().value_or(QList<TavrinPackage*>{}))
                cached.append(package);
        client.updatePackageVersions(result->packages, result->stacks, cached, receiver,
                                     [finish](std::expected<void, SupabaseError> written) {
                                         finish(written ? std::nullopt : std::optional(written.error()));
                                     });
    });
}

} // namespace

QString ProjectPlacement::Refusal::message() const
{
    return slug + QStringLiteral(" already backs ") + projectName + QStringLiteral(". Disconnect it there first.");
}

QString ProjectPlacement::message(const Failure& failure)
{
    if (const auto* refusal = std::get_if<Refusal>(&failure))
        return refusal->message();
    return std::get<SupabaseError>(failure).errorDescription();
}

Project* ProjectPlacement::putOnBench(const QString& name, const QString& key, ModelContext& context, PlacementNotices& notices)
{
    const std::optional<RepositoryKey> read = readKey(key);
    if (!read)
        return nullptr;
    if (Project* holder = placementHolder(nullptr, key, context))
        return holder;
    Project* project = context.insert(ModelObject::make<Project>(name, defaultCategory(context), Stage::building,
                                                                 QString(), QDateTime::currentDateTimeUtc(),
                                                                 std::nullopt, QString()));
    project->setRemote(context.insert(ModelObject::make<RemoteSource>(read->owner, read->name, QString(), read->provider)));
    savePlacement(context, notices);
    return project;
}

void ProjectPlacement::place(Project& project, const QString& owner, const QString& name, const QString& nodeID,
                             Provider provider, ModelContext& context, SupabaseAuth* account, PlacementNotices& notices,
                             const QObject* receiver, Done done)
{
    const QString slug = owner + u'/' + name;
    const QString key = rawText(provider) + u':' + slug;
    if (const Project* holder = placementHolder(&project, key, context))
        return done(std::unexpected(Refusal{slug, holder->name()}));
    const QPointer<ModelContext> guard(&context);
    Project* placed = &project;
    // Signed out there is no account to write: the bench alone changes.
    const auto connect = [=, &notices] {
        if (!guard)
            return;
        placed->disconnectRemote(*guard);
        placed->setRemote(guard->insert(ModelObject::make<RemoteSource>(owner, name, nodeID, provider)));
        savePlacement(*guard, notices);
        const std::optional<QUuid> id = accountID(account);
        if (!id)
            return done({});
        const TavrinClient client(*account, account->transport());
        client.saveProject(key, *id, receiver, [=, &notices](std::expected<void, SupabaseError> saved) {
            if (!saved)
                return done(std::unexpected(saved.error()));
            qCInfo(lcTavrin, "Placed %s in Tavrin", qPrintable(key));
            firstScan(client, key, slug, guard, notices, receiver, done);
        });
    };
    const RemoteSource* old = project.remote();
    if (!account || !old || old->isDeleted())
        return connect();
    // The old repository leaves the account first, whatever it answers.
    TavrinClient(*account, account->transport())
        .deleteProject(old->key(), receiver, [connect](const std::expected<void, SupabaseError>&) { connect(); });
}

void ProjectPlacement::remove(Project& project, ModelContext& context, SupabaseAuth* account, PlacementNotices& notices,
                              const QObject* receiver, Done done)
{
    const RemoteSource* remote = project.remote();
    if (!remote || remote->isDeleted())
        return done({});
    const QString key = remote->key();
    project.disconnectRemote(context);
    savePlacement(context, notices);
    // Without a session there is no account to reach.
    if (!account)
        return done({});
    TavrinClient(*account, account->transport())
        .deleteProject(key, receiver, [key, &notices, done](std::expected<void, SupabaseError> removed) {
            if (!removed)
                return done(std::unexpected(removed.error()));
            qCInfo(lcTavrin, "Removed %s from Tavrin", qPrintable(key));
            notices.packagesChanged();
            done({});
        });
}

void ProjectPlacement::forget(const QString& key, SupabaseAuth* account, PlacementNotices& notices)
{
    const auto finish = [key, &notices](const std::expected<void, SupabaseError>& removed) {
        if (!removed)
            qCCritical(lcTavrin, "Could not remove %s from Tavrin: %s", qPrintable(key),
                       qPrintable(removed.error().logText()));
        notices.packagesChanged();
    };
    if (!account)
        return finish(std::unexpected(SupabaseError::of(SupabaseError::Kind::notSignedIn)));
    TavrinClient(*account, account->transport()).deleteProject(key, account, finish);
}
