/*
 * Keeps the state behind one opened package and carries out its account writes. reload() takes the
 * package, analyses and project references from the caches, and the query methods derive their
 * answers from those on each call. Skip and remove go through perform(), while attach and detach
 * go through writeProjects() to m_writes. Both paths report through changed(), after which a view
 * should read the getters again. A finished write does not edit the snapshot; new values arrive
 * with the next reload().
 */
#include "stackview/package_detail_state.h"

#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/name_order.h"
#include "platform/store/model_context.h"
#include "stackview/account_add.h"

#include <QPointer>

#include <algorithm>

namespace {

// A failed fetch counts as an empty list, and objects already marked deleted are dropped, so
// callers need neither check.
template <typename T> QList<T*> detailLiveOf(ModelContext& caches)
{
    QList<T*> live = caches.fetch<T>().value_or(QList<T*>{});
    live.removeIf([](const T* object) { return object->isDeleted(); });
    return live;
}

} // namespace

// m_writes is built from the member m_environment because the parameter has been moved from by
// then. This relies on m_environment being declared before m_writes in the class.
PackageDetailState::PackageDetailState(AccountEnvironment environment, ModelContext& caches, QUuid packageID,
                                       std::function<void()> onDismiss, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)), m_caches(caches), m_packageID(packageID),
      m_onDismiss(std::move(onDismiss)), m_writes(m_environment, ProjectListWrites::of(caches))
{
    connect(&m_writes, &ProjectListWrites::stateChanged, this, &PackageDetailState::changed);
    reload();
}

void PackageDetailState::reload()
{
    // The analyses are read before the package because the snapshot is built from them. Both lists
    // hold plain pointers to cache objects, which this class does not delete.
    m_analyses = detailLiveOf<TavrinAnalysis>(m_caches);
    m_refs = detailLiveOf<TavrinProjectRef>(m_caches);
    // Cleared first, so a package that is no longer in the caches leaves no snapshot behind, and
    // the methods that need one then return early or empty.
    m_snapshot.reset();
    for (const TavrinPackage* package : detailLiveOf<TavrinPackage>(m_caches)) {
        if (package->id() == m_packageID) {
            m_snapshot.emplace(*package, m_analyses);
            break;
        }
    }
    Q_EMIT changed();
}

// A skip covers one version only. With 2.0.0 skipped and latest this is true; once 2.1.0 becomes
// the latest it is false and the jump shows again.
bool PackageDetailState::latestSkipped() const
{
    return m_snapshot && m_snapshot->skippedVersion && m_snapshot->latestVersion &&
           *m_snapshot->skippedVersion == *m_snapshot->latestVersion;
}

std::optional<PackageBump> PackageDetailState::jump() const
{
    if (!m_snapshot || latestSkipped())
        return std::nullopt;
    return m_snapshot->bump;
}

QStringList PackageDetailState::projects() const
{
    return m_snapshot ? m_writes.base(ProjectListWrites::Table::packages, m_snapshot->id) : QStringList();
}

QList<PackageDetailState::ProjectRow> PackageDetailState::rows() const
{
    QList<ProjectRow> rows;
    if (!m_snapshot)
        return rows;
    QStringList names = projects();
    // Plain QString comparison puts capitals first, so "Zeta" comes before "alpha", unlike the
    // order addableProjects() uses.
    std::ranges::sort(names);
    for (const QString& name : std::as_const(names)) {
        ProjectRow row{.name = name};
        const auto own = m_snapshot->versionsByRepo.constFind(name);
        row.version = own != m_snapshot->versionsByRepo.cend() ? std::optional(own.value())
                                                                : m_snapshot->installedVersion;
        // The jump is worked out per row, from that project's version, so two projects on
        // different versions can show different jumps for the same package.
        if (!latestSkipped())
            row.jump = bumpBetween(row.version, m_snapshot->latestVersion);
        const auto ref = std::ranges::find_if(m_refs, [&](const TavrinProjectRef* ref) { return ref->name() == name; });
        row.known = ref != m_refs.end();
        // row.known has to be tested before the reference is dereferenced, since an unknown name
        // leaves ref at the end of the list.
        if (row.jump && row.known && (*ref)->repo()) {
            const QString repo = *(*ref)->repo();
            const auto analysis = std::ranges::find_if(m_analyses, [&](const TavrinAnalysis* analysis) {
                return analysis->repo() == repo && analysis->packageName() == m_snapshot->packageName;
            });
            if (analysis != m_analyses.end())
                row.analysis = *analysis;
        }
        rows.append(row);
    }
    return rows;
}

QStringList PackageDetailState::addableProjects() const
{
    const QStringList on = projects();
    QStringList names;
    for (const TavrinProjectRef* ref : m_refs) {
        if (!on.contains(ref->name()))
            names.append(ref->name());
    }
    const NameOrder order;
    // The stable sort keeps names that compare equal in the order the caches gave them.
    std::ranges::stable_sort(names, [&order](const QString& a, const QString& b) { return order(a, b); });
    return names;
}

bool PackageDetailState::offersSkip() const
{
    return m_snapshot && m_snapshot->latestVersion && (jump() || latestSkipped());
}

void PackageDetailState::setChosenProject(const QString& name)
{
    m_chosenProject = name;
    Q_EMIT changed();
}

void PackageDetailState::toggleAdding()
{
    m_addingProject = !m_addingProject;
    const QStringList addable = addableProjects();
    // The choice goes back to the first addable project on each toggle. With none to add it is
    // empty, which attachProject() takes as nothing to do.
    m_chosenProject = addable.isEmpty() ? QString() : addable.first();
    Q_EMIT changed();
}

void PackageDetailState::toggleSkip()
{
    if (!m_snapshot)
        return;
    const QUuid id = m_snapshot->id;
    // Sending no version clears the skip, so the same button sets and undoes it. Id and version
    // are copied into the operation and do not depend on the snapshot afterwards.
    const std::optional<QString> version = latestSkipped() ? std::nullopt : m_snapshot->latestVersion;
    perform([id, version](const TavrinClient& client, const QObject* context,
                          TavrinClient::Done<void> done) { client.setSkippedVersion(id, version, context, done); },
            {});
}

void PackageDetailState::attachProject()
{
    if (m_chosenProject.isEmpty())
        return;
    writeProjects(m_chosenProject, ProjectListWrites::Change::attach, [this] { m_addingProject = false; });
}

void PackageDetailState::detachProject(const QString& name)
{
    if (working())
        return;
    // Asking about one project replaces a pending question about another: clicking A, then B,
    // writes nothing, and a second click on B detaches B.
    if (m_confirmingRemoval != name) {
        m_confirmingRemoval = name;
        Q_EMIT changed();
        return;
    }
    writeProjects(name, ProjectListWrites::Change::detach, [this] { m_confirmingRemoval.reset(); });
}

void PackageDetailState::writeProjects(const QString& project, ProjectListWrites::Change change,
                                       std::function<void()> written)
{
    // Tests m_working rather than working(), so an attach can be handed over while m_writes is
    // still busy with an earlier one. Only a running skip or remove blocks it here.
    if (!m_snapshot || m_working)
        return;
    m_failure.reset();
    m_writes.request({ProjectListWrites::Table::packages, m_snapshot->id, project, change, std::move(written)});
}

void PackageDetailState::removePackage()
{
    if (!m_snapshot)
        return;
    const QUuid id = m_snapshot->id;
    // perform() runs this callback even after the detail has been destroyed, so the guarded
    // pointer is needed before m_onDismiss is touched.
    QPointer<PackageDetailState> self(this);
    perform([id](const TavrinClient& client, const QObject* context,
                 TavrinClient::Done<void> done) { client.deletePackage(id, context, done); },
            [self] {
                if (self)
                    self->m_onDismiss();
            });
}

void PackageDetailState::perform(const Operation& operation, std::function<void()> after)
{
    if (working())
        return;
    m_failure.reset();
    // Without a sign-in the call ends here with a message; m_working is not yet set, so a later
    // attempt is not blocked.
    if (!m_environment.auth || !m_environment.transport) {
        m_failure = AccountAdd::signInFirst;
        Q_EMIT changed();
        return;
    }
    m_working = true;
    Q_EMIT changed();
    // A write goes on when the detail closes, and still asks for the read.
    QPointer<PackageDetailState> self(this);
    // Copied so that the refresh can still be asked for when this object is gone. For the same
    // reason the call below gets the auth object as its context, not this.
    const StackActions actions = m_environment.actions;
    operation(TavrinClient(*m_environment.auth, *m_environment.transport), m_environment.auth,
              [self, actions, after = std::move(after)](std::expected<void, SupabaseError> written) {
                  if (written) {
                      if (after)
                          after();
                      actions.refresh();
                  } else if (self) {
                      self->m_failure = self->m_environment.problem(written.error());
                  }
                  // Tested again because `after` may have closed the detail, as removePackage()
                  // does through m_onDismiss.
                  if (self) {
                      self->m_working = false;
                      Q_EMIT self->changed();
                  }
              });
}

#include "moc_package_detail_state.cpp"
