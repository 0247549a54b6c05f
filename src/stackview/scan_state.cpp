/*
 * Keeps the choices, findings and running requests behind a repository scan. Bench repositories,
 * account projects and tracked packages are fetched from the model context on each call, while the
 * profile, selection, last result and keys in progress are members whose changes are announced
 * through changed(). load() has to deliver a profile before a selection can be saved or a finding
 * tracked, since both need its id. Selection edits show at once and then go to the account through
 * a queue. The save, scan, track and untrack callbacks hold a QPointer to the state and test it
 * before touching members.
 */
#include "stackview/scan_state.h"

#include "account/project_placement.h"
#include "account/tavrin_client.h"
#include "app/app_wide.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/name_order.h"
#include "platform/store/model_context.h"

#include <QPointer>

#include <algorithm>

namespace {

// Builds the key that is compared directly with the ids of scan results, so both must have the
// same form. A package "react" in registry "npm" gives "react::npm".
QString trackingKey(const TavrinPackage& package)
{
    return package.packageName() + QStringLiteral("::") + package.registry();
}

} // namespace

// The saves of the selection, one after another in the order of the changes,
// each made on the profile as the account holds it then. It outlives the
// dialog: a save under way when the dialog closes still reaches the account.
struct ScanState::SaveChain {
    // One change together with a copy of the state it was made in. added and removed are applied
    // when the account already has a stored list; selection and benchKeys are used when it has
    // none.
    struct Save {
        QUuid profileID;
        QStringList added;
        QSet<QString> removed;
        QSet<QString> selection;
        QStringList benchKeys;
    };
    QList<Save> waiting;
    // True from the first queued save until the queue is found empty, so that two chains never run
    // side by side.
    bool running = false;
};

ScanState::ScanState(AccountEnvironment environment, ModelContext& context, AppWide& wide, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)), m_context(context), m_wide(wide),
      m_saves(std::make_shared<SaveChain>())
{}

ScanState::~ScanState() = default;

// Applies one change to the stored list instead of replacing it, so stored repositories that are
// not on this bench survive. Saved "a/b" and "gitlab:c/d", with "gitlab:c/d" removed and
// "github:e/f" added, give "github:a/b" and "github:e/f".
QStringList ScanState::mergedScanRepos(const QStringList& added, const QSet<QString>& removed,
                                       const QStringList& saved)
{
    QStringList merged;
    for (const QString& entry : saved) {
        // An entry without a provider prefix counts as GitHub. The prefix has to be there before
        // the test below, or removing "github:a/b" would leave a stored "a/b" in place.
        const QString key = entry.contains(u':') ? entry : QStringLiteral("github:") + entry;
        if (!removed.contains(key))
            merged.append(key);
    }
    for (const QString& key : added) {
        if (!merged.contains(key))
            merged.append(key);
    }
    return merged;
}

// Walks the bench keys because a QSet has no dependable order; the result follows the bench, and
// selected keys that are not on it drop out.
QStringList ScanState::selectedScanRepos(const QSet<QString>& selection, const QStringList& benchKeys)
{
    QStringList keys;
    for (const QString& key : benchKeys) {
        if (selection.contains(key))
            keys.append(key);
    }
    return keys;
}

// A failed fetch gives an empty list, the same as an empty bench. The sort is stable, so projects
// of the same name keep their fetched order.
QList<ScanState::Connected> ScanState::connected() const
{
    QList<Project*> projects = m_context.fetch<Project>().value_or(QList<Project*>{});
    std::ranges::stable_sort(projects, [](const Project* a, const Project* b) { return a->name() < b->name(); });
    QList<Connected> connected;
    for (Project* project : std::as_const(projects)) {
        const RemoteSource* remote = project->remote();
        if (!remote || remote->isDeleted())
            continue;
        // Any provider other than "gitlab" is treated as GitHub.
        connected.append({project, remote->key(), remote->fullName(),
                          remote->providerRaw() == u"gitlab" ? Provider::gitlab : Provider::github});
    }
    return connected;
}

QStringList ScanState::connectedKeys() const
{
    QStringList keys;
    for (const Connected& entry : connected())
        keys.append(entry.key);
    return keys;
}

// Leaves out references without a repository and those already on the bench. Both sides are
// lower-cased first, so "github:Org/App" on the bench hides "github:org/app" from the account.
QList<TavrinProjectRef*> ScanState::accountOnly() const
{
    QSet<QString> bench;
    for (const QString& key : connectedKeys())
        bench.insert(key.toLower());
    QList<TavrinProjectRef*> refs = m_context.fetch<TavrinProjectRef>().value_or(QList<TavrinProjectRef*>{});
    refs.removeIf([&bench](const TavrinProjectRef* ref) { return !ref->repo() || bench.contains(ref->repo()->toLower()); });
    const NameOrder order;
    std::ranges::stable_sort(refs, [&order](const TavrinProjectRef* a, const TavrinProjectRef* b) {
        return order(a->name(), b->name());
    });
    return refs;
}

QList<TavrinPackage*> ScanState::trackedPackages() const
{
    QList<TavrinPackage*> packages = m_context.fetch<TavrinPackage>().value_or(QList<TavrinPackage*>{});
    const NameOrder order;
    // Sort keys are worked out once per package here, not again in each comparison.
    QHash<const TavrinPackage*, QByteArray> keys;
    for (const TavrinPackage* package : std::as_const(packages))
        keys.insert(package, order.key(package->packageName()));
    std::ranges::stable_sort(packages, [&keys](const TavrinPackage* a, const TavrinPackage* b) {
        return keys.value(a) < keys.value(b);
    });
    return packages;
}

// Starts from the keys tracked in this session, because the model may not hold those packages
// until the account has been read again. Without them a finding just tracked would show up as
// untracked in the meantime.
QSet<QString> ScanState::trackedKeys() const
{
    QSet<QString> keys = m_justTracked;
    for (const TavrinPackage* package : m_context.fetch<TavrinPackage>().value_or(QList<TavrinPackage*>{}))
        keys.insert(trackingKey(*package));
    return keys;
}

// Empty until a scan has a result. Each finding carries its stack and no package, which is how
// trackThen picks the request to send.
QList<ScanState::Finding> ScanState::untrackedRuntimes() const
{
    QList<Finding> findings;
    if (!m_result)
        return findings;
    const QSet<QString> tracked = trackedKeys();
    for (const ScanResult::Stack& stack : m_result->stacks) {
        if (!tracked.contains(stack.id()))
            findings.append({stack.id(), stack.name, QStringLiteral("runtime"), stack.repos, stack, std::nullopt});
    }
    return findings;
}

// Groups stand in the order in which their first untracked package appears. Packages from npm,
// pypi and npm give an npm group of two, then a pypi group of one; a registry whose packages are
// all tracked gets no group.
QList<ScanState::RegistryGroup> ScanState::untrackedGroups() const
{
    QList<RegistryGroup> groups;
    if (!m_result)
        return groups;
    const QSet<QString> tracked = trackedKeys();
    for (const ScanResult::Package& package : m_result->packages) {
        if (tracked.contains(package.id()))
            continue;
        auto group = std::ranges::find_if(groups, [&](const RegistryGroup& g) { return g.registry == package.registry; });
        if (group == groups.end()) {
            groups.append({package.registry, {}});
            // The append may move the list's storage, so the iterator from the search can't be
            // used any more.
            group = groups.end() - 1;
        }
        group->findings.append(
            {package.id(), package.displayName, package.registry, package.repos, std::nullopt, package});
    }
    return groups;
}

qsizetype ScanState::untrackedCount() const
{
    qsizetype count = untrackedRuntimes().size();
    for (const RegistryGroup& group : untrackedGroups())
        count += group.findings.size();
    return count;
}

// Empty unless both the auth and the transport are there; callers must test it before sending
// anything.
std::optional<TavrinClient> ScanState::client() const
{
    if (!m_environment.auth || !m_environment.transport)
        return std::nullopt;
    return TavrinClient(*m_environment.auth, *m_environment.transport);
}

// Also emits changed(), so callers update their other members first and one signal covers both. An
// empty value clears the message.
void ScanState::setProblem(std::optional<QString> problem)
{
    m_problem = std::move(problem);
    Q_EMIT changed();
}

void ScanState::raiseToken()
{
    m_wide.askForPackageRead();
}

void ScanState::load()
{
    m_loading = true;
    Q_EMIT changed();
    const std::optional<TavrinClient> account = client();
    if (!account) {
        m_loading = false;
        return setProblem(QStringLiteral("Sign in under Settings \u2192 Account first."));
    }
    account->profile(this, [this](std::expected<std::optional<TavrinProfile>, SupabaseError> profile) {
        m_loading = false;
        if (!profile)
            return setProblem(m_environment.problem(profile.error()));
        m_profile = *profile;
        const QStringList bench = connectedKeys();
        // Without a stored list the whole bench starts out selected; a stored list replaces that,
        // even when it is empty. With A and B on the bench and B and C stored, only B is selected.
        QStringList chosen = bench;
        if (m_profile && m_profile->scan_repos) {
            chosen.clear();
            for (const QString& key : m_profile->scanRepoKeys())
                if (bench.contains(key))
                    chosen.append(key);
        }
        m_selected = QSet<QString>(chosen.begin(), chosen.end());
        Q_EMIT changed();
    });
}

// remove() returns true only if the key was selected, so it serves as the test as well. The
// selection must change before the save, which copies it.
void ScanState::toggle(const QString& key)
{
    if (m_selected.remove(key)) {
        Q_EMIT changed();
        return saveSelection({}, {key});
    }
    m_selected.insert(key);
    Q_EMIT changed();
    saveSelection({key}, {});
}

// Any selection at all is cleared first. With one of three repositories selected, the first call
// selects none and the second all three.
void ScanState::toggleAll()
{
    if (!m_selected.isEmpty()) {
        // The old selection becomes the set to remove, so stored entries that were never selected
        // here stay in the account.
        const QSet<QString> previous = std::exchange(m_selected, {});
        Q_EMIT changed();
        return saveSelection({}, previous);
    }
    const QStringList bench = connectedKeys();
    m_selected = QSet<QString>(bench.begin(), bench.end());
    Q_EMIT changed();
    saveSelection(bench, {});
}

// Selects and saves the repository only once the placement has succeeded.
void ScanState::putOnBench(const TavrinProjectRef& ref)
{
    const std::optional<QString> repo = ref.repo();
    if (!repo || !ProjectPlacement::putOnBench(ref.name(), *repo, m_context, m_wide))
        return;
    m_selected.insert(*repo);
    Q_EMIT changed();
    saveSelection({*repo}, {});
}

// Without a loaded profile or a client the change stays local and is not queued.
void ScanState::saveSelection(const QStringList& added, const QSet<QString>& removed)
{
    const std::optional<TavrinClient> account = client();
    if (!m_profile || !account)
        return;
    // Copies the selection and bench as they are now; later edits queue their own entry and don't
    // alter this one.
    m_saves->waiting.append({m_profile->id, added, removed, m_selected, connectedKeys()});
    if (m_saves->running)
        return;
    m_saves->running = true;
    runSaves(this, m_saves, *account, m_environment.auth);
}

// Takes one waiting save and calls itself again when that one ends, failed or not, so an error
// doesn't hold up the saves behind it. The callbacks share ownership of the chain, which keeps the
// queue alive when self is gone.
void ScanState::runSaves(QPointer<ScanState> self, std::shared_ptr<SaveChain> chain, TavrinClient client,
                         const QObject* context)
{
    if (chain->waiting.isEmpty()) {
        chain->running = false;
        return;
    }
    // Each save reads the profile afresh and stores its list before the next
    // one starts; problems and the stored list reach the dialog while it shows.
    const SaveChain::Save save = chain->waiting.takeFirst();
    const auto failed = [self](const SupabaseError& error) {
        if (self)
            self->setProblem(self->m_environment.problem(error));
    };
    client.profile(context, [self, chain, client, context, save, failed](
                                std::expected<std::optional<TavrinProfile>, SupabaseError> profile) {
        if (!profile) {
            failed(profile.error());
            return runSaves(self, chain, client, context);
        }
        // A profile without a stored list needs the whole selection. With A, B and C on the bench
        // and B just deselected, merging into an empty list would store nothing, while the copied
        // selection stores A and C.
        const QStringList keys = *profile && (*profile)->scan_repos
                                     ? mergedScanRepos(save.added, save.removed, *(*profile)->scan_repos)
                                     : selectedScanRepos(save.selection, save.benchKeys);
        client.setScanRepos(keys, save.profileID, context,
                            [self, chain, client, context, keys, failed](std::expected<void, SupabaseError> stored) {
                                if (!stored)
                                    failed(stored.error());
                                else if (self && self->m_profile)
                                    self->m_profile->scan_repos = keys;
                                runSaves(self, chain, client, context);
                            });
    });
}

// Does nothing while another scan runs, with nothing selected or without a client. The old result
// is dropped at the start, so its findings can't be mistaken for the new ones.
void ScanState::scan()
{
    const std::optional<TavrinClient> account = client();
    if (m_scanning || m_selected.isEmpty() || !account)
        return;
    m_scanning = true;
    m_problem.reset();
    m_result.reset();
    Q_EMIT changed();
    const QStringList keys = selectedScanRepos(m_selected, connectedKeys());
    // The scan and its version update finish after the dialog closes, and
    // still ask for the stack to be read again.
    QPointer<ScanState> self(this);
    // Taken as plain pointers because the callbacks use them even when self is null; both objects
    // must outlive the request.
    AppWide* wide = &m_wide;
    ModelContext* context = &m_context;
    // Clears the scanning flag before setProblem emits changed(), so listeners see the scan as
    // ended.
    const auto fail = [self](const SupabaseError& error) {
        if (!self)
            return;
        self->m_scanning = false;
        self->setProblem(self->m_environment.problem(error));
    };
    account->scan(keys, m_environment.auth, [self, wide, context, fail, client = *account](
                                                std::expected<ScanResult, SupabaseError> result) {
        if (!result)
            return fail(result.error());
        // The findings show before the versions are written, but m_scanning stays set until that
        // ends, which keeps a second scan from starting in between.
        if (self) {
            self->m_result = *result;
            Q_EMIT self->changed();
        }
        // Fetched when the result arrives, so packages that reached the model during the scan are
        // included.
        QList<const TavrinPackage*> tracked;
        for (const TavrinPackage* package : context->fetch<TavrinPackage>().value_or(QList<TavrinPackage*>{}))
            tracked.append(package);
        client.updatePackageVersions(result->packages, result->stacks, tracked, wide,
                                     [self, wide, fail](std::expected<void, SupabaseError> written) {
                                         if (!written)
                                             return fail(written.error());
                                         wide->askForPackageRead();
                                         if (self) {
                                             self->m_scanning = false;
                                             Q_EMIT self->changed();
                                         }
                                     });
    });
}

void ScanState::track(const Finding& finding)
{
    trackThen(finding, [] {});
}

// Returns true if a request was started, and only then will next run. On false the caller has to
// carry on by itself, as trackFrom does. A finding already tracked or in progress is refused.
bool ScanState::trackThen(const Finding& finding, std::function<void()> next)
{
    const std::optional<TavrinClient> account = client();
    if (!m_profile || !account || m_adding.contains(finding.key) || trackedKeys().contains(finding.key))
        return false;
    m_adding.insert(finding.key);
    Q_EMIT changed();
    const qint64 sortOrder = trackedPackages().size();
    const QString key = finding.key;
    QPointer<ScanState> self(this);
    auto done = [self, key, next = std::move(next)](std::expected<void, SupabaseError> tracked) {
        if (self) {
            // A duplicate means the account already has the package, so it counts as tracked. Only
            // a real success clears an earlier problem message.
            if (tracked || tracked.error().isDuplicate()) {
                self->m_justTracked.insert(key);
                if (tracked)
                    self->m_addProblem.reset();
                self->raiseToken();
            } else {
                self->m_addProblem = self->m_environment.problem(tracked.error());
            }
            self->m_adding.remove(key);
            Q_EMIT self->changed();
        }
        // Runs after success and failure alike, and also when the state is gone; trackFrom then
        // sees the null pointer and stops.
        next();
    };
    if (finding.stack)
        account->trackScannedStack(*finding.stack, sortOrder, m_profile->id, m_environment.auth, std::move(done));
    else
        account->trackScannedPackage(*finding.package, sortOrder, m_profile->id, m_environment.auth, std::move(done));
    return true;
}

// Lists every finding, tracked or not, since trackThen tests each one when its turn comes.
void ScanState::trackAll()
{
    if (!m_result)
        return;
    QList<Finding> findings;
    for (const ScanResult::Stack& stack : m_result->stacks)
        findings.append({stack.id(), stack.name, QStringLiteral("runtime"), stack.repos, stack, std::nullopt});
    for (const ScanResult::Package& package : m_result->packages)
        findings.append({package.id(), package.displayName, package.registry, package.repos, std::nullopt, package});
    // One request at a time, in the result's order; a failure does not stop
    // the rest.
    trackFrom(this, findings, 0);
}

// The loop passes over refused findings and returns once a request starts; its callback resumes at
// the next index. With three findings and the second already tracked, index 0 is sent, index 1 is
// skipped and index 2 is sent.
void ScanState::trackFrom(QPointer<ScanState> self, QList<Finding> findings, qsizetype index)
{
    for (; self && index < findings.size(); ++index) {
        if (self->trackThen(findings.at(index), [self, findings, index] { trackFrom(self, findings, index + 1); }))
            return;
    }
}

void ScanState::untrack(const QUuid& packageID)
{
    untrackThen(packageID, [] {});
}

// Returns false, without calling next, when there is no client.
bool ScanState::untrackThen(const QUuid& packageID, std::function<void()> next)
{
    const std::optional<TavrinClient> account = client();
    if (!account)
        return false;
    // The key is read before the request, because the package may have left the model by the time
    // the answer comes.
    std::optional<QString> key;
    for (const TavrinPackage* package : trackedPackages()) {
        if (package->id() == packageID)
            key = trackingKey(*package);
    }
    m_removing.insert(packageID);
    Q_EMIT changed();
    QPointer<ScanState> self(this);
    account->deletePackage(packageID, m_environment.auth,
                           [self, key, packageID, next = std::move(next)](std::expected<void, SupabaseError> removed) {
                               if (self) {
                                   // The session's own key must go too, or trackedKeys would keep
                                   // reporting the package as tracked and its finding could not be
                                   // tracked again.
                                   if (removed) {
                                       if (key)
                                           self->m_justTracked.remove(*key);
                                       self->raiseToken();
                                   } else {
                                       self->m_addProblem = self->m_environment.problem(removed.error());
                                   }
                                   self->m_removing.remove(packageID);
                                   Q_EMIT self->changed();
                               }
                               next();
                           });
    return true;
}

// Collects ids, not pointers, because the package objects may go away while the model is read
// again between requests.
void ScanState::clearAll()
{
    QList<QUuid> ids;
    for (const TavrinPackage* package : trackedPackages())
        ids.append(package->id());
    untrackFrom(this, ids, 0);
}

// Each deletion starts from the callback of the one before, whether that succeeded or failed. The
// chain ends after the last id, when self is gone, or when no request could be started.
void ScanState::untrackFrom(QPointer<ScanState> self, QList<QUuid> ids, qsizetype index)
{
    if (self && index < ids.size())
        self->untrackThen(ids.at(index), [self, ids, index] { untrackFrom(self, ids, index + 1); });
}

#include "moc_scan_state.cpp"
