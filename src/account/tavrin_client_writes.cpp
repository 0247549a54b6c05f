/*
 * Turns changes to the account into row writes: a method picks the table and builds the JSON body,
 * and `writeRows` sends it and gives the outcome to `done`. PATCH and DELETE name their row by id,
 * while a POST passes no id and carries the owner as "user_id" in its body. Two changes need more
 * than one request. `setServiceOrder` sends its rows one after another through `writeInTurn`, and
 * `saveProject` runs the `ProjectSave` recipe, which reads the projects and the profile before it
 * changes them.
 */
#include "account/tavrin_client.h"

#include "platform/step_recipe.h"
#include "stack/service_snapshot.h"

using namespace Qt::StringLiterals;

namespace {

// The account's id as a body carries it: canonical, upper case.
QString bodyID(const QUuid& id)
{
    // `QUuid::toString` gives lower-case hex digits, so the upper case has to be made here.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// No text becomes an explicit JSON null, so the key stays in the body and a PATCH can clear the
// column; leaving the key out would say nothing about it.
QJsonValue nullable(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// An empty list gives [], not null, so a list column is emptied by sending no texts.
QJsonArray textArray(const QStringList& texts)
{
    return QJsonArray::fromStringList(texts);
}

// The last non-empty segment of the key's path: "github:owner/app" gives "app".
QString shortName(const QString& key)
{
    // Skipping empty parts makes "github:owner/app/" give "app" too. A key without a slash comes
    // back whole, prefix included, and one with no segments at all is returned as it is.
    const QStringList segments = key.split(u'/', Qt::SkipEmptyParts);
    return segments.isEmpty() ? key : segments.last();
}

} // namespace

// Sends the first write and, from its reply, calls itself with the rest, so no two writes are
// under way together and the order of the list is kept. The first failure ends the chain: later
// writes are never sent, earlier ones are not undone.
void TavrinClient::writeInTurn(QList<RowWrite> writes, const QObject* context, Done<void> done) const
{
    // Ends the recursion, and also answers success at once, before this call returns, when there
    // was nothing to write.
    if (writes.isEmpty())
        return done({});
    const RowWrite first = writes.takeFirst();
    // The reply may come after this call has returned, so the callback holds its own copy of the
    // client instead of `this`.
    const TavrinClient client = *this;
    writeRows(first.method, first.table, first.id, first.body, context,
              [client, writes, context, done](std::expected<void, SupabaseError> written) {
                  if (!written)
                      return done(written);
                  client.writeInTurn(writes, context, done);
              });
}

// No indicator writes null, which clears the last alert.
void TavrinClient::recordAlert(const QUuid& id, const std::optional<QString>& indicator, const QObject* context,
                               Done<void> done) const
{
    writeRows("PATCH", u"tavrin_services"_s, id, QJsonObject{{u"last_alerted_indicator"_s, nullable(indicator)}},
              context, std::move(done));
}

void TavrinClient::deletePackage(const QUuid& id, const QObject* context, Done<void> done) const
{
    writeRows("DELETE", u"tavrin_packages"_s, id, std::nullopt, context, std::move(done));
}

void TavrinClient::setSkippedVersion(const QUuid& id, const std::optional<QString>& version, const QObject* context,
                                     Done<void> done) const
{
    writeRows("PATCH", u"tavrin_packages"_s, id, QJsonObject{{u"skipped_version"_s, nullable(version)}}, context,
              std::move(done));
}

// Replaces the whole list: a caller that adds one project must pass the others along.
void TavrinClient::setPackageProjects(const QUuid& id, const QStringList& projects, const QObject* context,
                                      Done<void> done) const
{
    writeRows("PATCH", u"tavrin_packages"_s, id, QJsonObject{{u"projects"_s, textArray(projects)}}, context,
              std::move(done));
}

void TavrinClient::setServiceProjects(const QUuid& id, const QStringList& projects, const QObject* context,
                                      Done<void> done) const
{
    writeRows("PATCH", u"tavrin_services"_s, id, QJsonObject{{u"projects"_s, textArray(projects)}}, context,
              std::move(done));
}

void TavrinClient::deleteService(const QUuid& id, const QObject* context, Done<void> done) const
{
    writeRows("DELETE", u"tavrin_services"_s, id, std::nullopt, context, std::move(done));
}

// The keys replace the stored list whole, which is why `ProjectSave::scan` reads the profile first
// and appends to what it finds.
void TavrinClient::setScanRepos(const QStringList& keys, const QUuid& profileID, const QObject* context,
                                Done<void> done) const
{
    writeRows("PATCH", u"tavrin_profile"_s, profileID, QJsonObject{{u"scan_repos"_s, textArray(keys)}}, context,
              std::move(done));
}

void TavrinClient::setIncludePrerelease(bool include, const QUuid& profileID, const QObject* context,
                                        Done<void> done) const
{
    writeRows("PATCH", u"tavrin_profile"_s, profileID, QJsonObject{{u"include_prerelease"_s, include}}, context,
              std::move(done));
}

void TavrinClient::trackScannedPackage(const ScanResult::Package& package, qint64 sortOrder, const QUuid& accountID,
                                       const QObject* context, Done<void> done) const
{
    QJsonObject versions;
    // A repository without a version is left out of the object rather than sent as null: "a" with
    // 1.2 and "b" with none give {"a": "1.2"}. "projects" is filled from `repos` on its own, so
    // the filter does not shorten it.
    for (auto entry = package.versionsByRepo.cbegin(); entry != package.versionsByRepo.cend(); ++entry)
        if (entry.value())
            versions.insert(entry.key(), *entry.value());
    writeRows("POST", u"tavrin_packages"_s, std::nullopt,
              QJsonObject{{u"user_id"_s, bodyID(accountID)},
                          {u"name"_s, package.displayName},
                          {u"package_name"_s, package.packageName},
                          {u"registry"_s, package.registry},
                          {u"installed_version"_s, nullable(package.installedVersion)},
                          {u"versions_by_repo"_s, versions},
                          {u"projects"_s, textArray(package.repos)},
                          {u"sort_order"_s, sortOrder}},
              context, std::move(done));
}

// A stack shares the packages table and is told apart by the registry "runtime". No installed
// version and no versions by repository are sent for it.
void TavrinClient::trackScannedStack(const ScanResult::Stack& stack, qint64 sortOrder, const QUuid& accountID,
                                     const QObject* context, Done<void> done) const
{
    writeRows("POST", u"tavrin_packages"_s, std::nullopt,
              QJsonObject{{u"user_id"_s, bodyID(accountID)},
                          {u"name"_s, stack.name},
                          {u"package_name"_s, stack.packageName},
                          {u"registry"_s, u"runtime"_s},
                          {u"projects"_s, textArray(stack.repos)},
                          {u"sort_order"_s, sortOrder}},
              context, std::move(done));
}

// The position in `services` becomes the sort order, and a row that already has its position is
// skipped. Stored orders 0, 2, 1 give two writes, 1 for the second row and 2 for the third. A
// failure between them leaves the first one in place.
void TavrinClient::setServiceOrder(const QList<ServiceSnapshot>& services, const QObject* context,
                                   Done<void> done) const
{
    QList<RowWrite> writes;
    for (qsizetype position = 0; position < services.size(); ++position)
        if (services[position].sortOrder != position)
            writes.append({"PATCH", u"tavrin_services"_s, services[position].id,
                           QJsonObject{{u"sort_order"_s, position}}});
    writeInTurn(writes, context, std::move(done));
}

// The token is asked for first and the rows are fetched in its callback; without a token the fetch
// is not tried and its error goes to `done`.
void TavrinClient::projectRows(const QObject* context, Done<QList<AccountRows::Project>> done) const
{
    const TavrinClient client = *this;
    m_auth->bearerToken(context,
                        [client, context, done = std::move(done)](std::expected<QString, SupabaseError> token) {
                            if (!token)
                                return done(std::unexpected(token.error()));
                            client.fetchRows<AccountRows::Project>(u"tavrin_projects"_s, *token, context, done);
                        });
}

// A project saved for a repository's key, as a recipe of named steps: the
// project rows, the row written (its repository set on the project of its
// name, or a new project) unless one holds the key already, then the key
// added to the scanned repositories unless it is there.
class TavrinClient::ProjectSave : public StepRecipe<ProjectSave> {
public:
    // The entry step. From here each step either starts one further request or ends the recipe
    // through `m_done`.
    void readProjects() { m_client.projectRows(context(), next(&ProjectSave::projectsRead)); }

private:
    // The constructor and the later steps are private, so the base that begins the recipe needs
    // this access.
    friend StepRecipe;

    ProjectSave(const TavrinClient& client, QString key, const QUuid& accountID, const QObject* context,
                Done<void> done)
        : StepRecipe(context), m_client(client), m_key(std::move(key)), m_accountID(accountID), m_done(std::move(done))
    {}

    // Keys match whatever their case, so "github:Owner/App" is "github:owner/app". Project names,
    // below, are compared exactly.
    bool sameKey(const QString& other) const { return other.compare(m_key, Qt::CaseInsensitive) == 0; }

    void projectsRead(const std::expected<QList<AccountRows::Project>, SupabaseError>& rows)
    {
        if (!rows)
            return m_done(std::unexpected(rows.error()));
        // A project that holds the key needs no write, but the scan list is still checked. Saving
        // again therefore completes an earlier save that wrote the row and failed afterwards.
        if (std::ranges::any_of(*rows, [&](const AccountRows::Project& row) { return row.repo && sameKey(*row.repo); }))
            return readProfile();
        const QString name = shortName(m_key);
        const auto named =
            std::ranges::find_if(*rows, [&](const AccountRows::Project& row) { return row.name == name; });
        if (named != rows->end()) {
            // No row holds this key by now, so a repository found here is another one: saving
            // "github:b/app" while "app" is backed by "github:a/app" ends with `nameTaken`, and
            // nothing is written.
            if (named->repo)
                return m_done(std::unexpected(SupabaseError::of(TavrinError::Kind::nameTaken, name, *named->repo)));
            return m_client.writeRows("PATCH", u"tavrin_projects"_s, named->id, QJsonObject{{u"repo"_s, m_key}},
                                      context(), next(&ProjectSave::written));
        }
        m_client.writeRows("POST", u"tavrin_projects"_s, std::nullopt,
                           QJsonObject{{u"user_id"_s, bodyID(m_accountID)}, {u"name"_s, name}, {u"repo"_s, m_key}},
                           context(), next(&ProjectSave::written));
    }
    // A refused write stops the recipe before the scan list is touched.
    void written(const std::expected<void, SupabaseError>& result)
    {
        if (!result)
            return m_done(result);
        readProfile();
    }
    // The repository joins the scanned ones unless it is there already.
    void readProfile() { m_client.profile(context(), next(&ProjectSave::scan)); }
    void scan(const std::expected<std::optional<TavrinProfile>, SupabaseError>& profile)
    {
        if (!profile)
            return m_done(std::unexpected(profile.error()));
        // A missing profile and a profile without a list both count as an empty list.
        QStringList repos = profile->value_or(TavrinProfile{}).scan_repos.value_or(QStringList());
        // A match that differs only in case keeps the stored spelling and sends no write.
        if (std::ranges::any_of(repos, [this](const QString& repo) { return sameKey(repo); }))
            return m_done({});
        repos.append(m_key);
        // The account's id doubles as the id of the profile row. This last write reports straight
        // to the caller.
        m_client.setScanRepos(repos, m_accountID, context(), m_done);
    }

    TavrinClient m_client;
    // Stored with the caller's spelling, in the project row and in the scan list alike.
    QString m_key;
    QUuid m_accountID;
    Done<void> m_done;
};

void TavrinClient::saveProject(const QString& key, const QUuid& accountID, const QObject* context,
                               Done<void> done) const
{
    (void)ProjectSave::begin(&ProjectSave::readProjects, *this, key, accountID, context, std::move(done));
}

// One text serves as both the shown name and the package name; no version, project or sort order
// is sent.
void TavrinClient::addPackage(const QString& name, const QString& registry, const QUuid& userID,
                              const QObject* context, Done<void> done) const
{
    writeRows("POST", u"tavrin_packages"_s, std::nullopt,
              QJsonObject{{u"name"_s, name}, {u"package_name"_s, name}, {u"registry"_s, registry},
                          {u"user_id"_s, bodyID(userID)}},
              context, std::move(done));
}

void TavrinClient::addService(const QString& platformID, const QUuid& userID, const QObject* context,
                              Done<void> done) const
{
    writeRows("POST", u"tavrin_services"_s, std::nullopt,
              QJsonObject{{u"service_id"_s, platformID}, {u"user_id"_s, bodyID(userID)}}, context, std::move(done));
}
