/*
 * Holds what the package section shows besides the packages: the filter, the editing, adding and
 * configuring flags, the opened package and the folded groups. Changes are announced with
 * changed(). The flags and the filter live in memory, while the folds are kept as text in the
 * defaults. refreshStatus() starts a chain of account requests that can outlast this object; its
 * note goes to the app-wide state, and if this object still exists the refresh is ended here too.
 */
#include "stackview/dashboard_state.h"

#include "account/tavrin_client.h"
#include "app/app_wide.h"
#include "model/tavrin_package.h"
#include "platform/counted_text.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/step_recipe.h"
#include "platform/store/model_context.h"
#include "stackview/account_add.h"

#include <QPointer>

#include <algorithm>

DashboardState::DashboardState(AccountEnvironment environment, ModelContext& caches, AppWide& wide,
                               Defaults& defaults, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)), m_caches(caches), m_wide(wide), m_defaults(defaults)
{}

void DashboardState::cycleFilter()
{
    m_filter = m_filter == PackageFilter::all        ? PackageFilter::outdated
               : m_filter == PackageFilter::outdated ? PackageFilter::ready
                                                     : PackageFilter::all;
    Q_EMIT changed();
}

// Drops the filter, so that it cannot hide a package just added.
void DashboardState::showAdded()
{
    if (m_filter == PackageFilter::all)
        return;
    m_filter = PackageFilter::all;
    Q_EMIT changed();
}

void DashboardState::toggleEditing()
{
    m_editing = !m_editing;
    Q_EMIT changed();
}

void DashboardState::setAdding(bool adding)
{
    if (m_adding == adding)
        return;
    m_adding = adding;
    Q_EMIT changed();
}

void DashboardState::setConfiguring(bool configuring)
{
    if (m_configuring == configuring)
        return;
    m_configuring = configuring;
    Q_EMIT changed();
}

void DashboardState::setOpenedID(std::optional<QUuid> id)
{
    if (m_openedID == id)
        return;
    m_openedID = id;
    Q_EMIT changed();
}

// The flags are independent, so this order decides what shows when several are set: scan covers an
// opened package, which covers adding. Closing the upper one uncovers the next, whose flag is
// still set.
DashboardState::Overlay DashboardState::overlay() const
{
    if (m_configuring)
        return Overlay::scan;
    if (m_openedID)
        return Overlay::package;
    return m_adding ? Overlay::adding : Overlay::none;
}

QSet<QString> DashboardState::collapsed() const
{
    QSet<QString> ids;
    // The ids are stored one to a line. Splitting an empty value gives a single empty string,
    // which the check drops, so nothing stored means nothing folded.
    for (const QString& id : m_defaults.stringValue(DefaultsKeys::tavrinCollapsedGroups).value_or(QString()).split(u'\n'))
        if (!id.isEmpty())
            ids.insert(id);
    return ids;
}

bool DashboardState::toggleFold(const QString& id)
{
    QSet<QString> ids = collapsed();
    // remove() is true if the id was folded. With "a" and "b" stored, toggling "b" stores "a" and
    // returns false; toggling it again stores both and returns true.
    const bool folding = !ids.remove(id);
    if (folding)
        ids.insert(id);
    // A QSet has no fixed order; sorting gives the same folds the same stored text.
    QStringList sorted(ids.begin(), ids.end());
    std::ranges::sort(sorted);
    m_defaults.setString(DefaultsKeys::tavrinCollapsedGroups, sorted.join(u'\n'));
    Q_EMIT changed();
    return folding;
}

QList<TavrinPackage*> DashboardState::livePackages() const
{
    return livePackages(m_caches);
}

// Static, so that a refresh can call it after the section is gone. A fetch without a value gives
// an empty list.
QList<TavrinPackage*> DashboardState::livePackages(ModelContext& caches)
{
    QList<TavrinPackage*> live = caches.fetch<TavrinPackage>().value_or(QList<TavrinPackage*>{});
    live.removeIf([](const TavrinPackage* package) { return package->isDeleted(); });
    return live;
}

// Five packages of which two have a bump give "2 behind of 5 watched"; with no bump the line is "5
// watched".
QString DashboardState::countLine(const QList<TavrinPackage*>& live)
{
    const qsizetype behind =
        std::ranges::count_if(live, [](const TavrinPackage* package) { return package->bump().has_value(); });
    if (behind > 0)
        return QStringLiteral("%1 behind of %2 watched").arg(behind).arg(live.size());
    return QStringLiteral("%1 watched").arg(live.size());
}

// The status refresh as a recipe of named steps: read the profile, scan the
// repositories it names, write the versions found. It lives on the app-wide
// state, not the section: its note and the new read reach the bench whether
// or not the section still shows.
class DashboardState::StatusRefresh : public StepRecipe<StatusRefresh> {
public:
    void readProfile() { m_client.profile(&m_wide, next(&StatusRefresh::profileRead)); }

private:
    friend StepRecipe;

    // Takes its own hold on what the steps need, so they touch the section through m_self alone.
    // Both environment pointers are dereferenced here, after refreshStatus() has checked them.
    explicit StatusRefresh(DashboardState& state)
        : StepRecipe(&state.m_wide), m_self(&state), m_wide(state.m_wide), m_caches(state.m_caches),
          m_environment(state.m_environment), m_client(*m_environment.auth, *m_environment.transport)
    {}

    void profileRead(const std::expected<std::optional<TavrinProfile>, SupabaseError>& profile)
    {
        if (!profile)
            return failed(profile.error());
        // A missing profile and one without repositories are handled alike: the configuring view
        // opens if the section still exists, and the refresh ends without a note.
        const QStringList keys = *profile ? (*profile)->scanRepoKeys() : QStringList();
        if (keys.isEmpty()) {
            if (m_self)
                m_self->setConfiguring(true);
            return finish(std::nullopt);
        }
        m_client.scan(keys, &m_wide, next(&StatusRefresh::scanned));
    }
    void scanned(const std::expected<ScanResult, SupabaseError>& result)
    {
        if (!result)
            return failed(result.error());
        // Read once the scan has come back, so packages added or deleted meanwhile count as they
        // stand now.
        QList<const TavrinPackage*> live;
        for (const TavrinPackage* package : livePackages(m_caches))
            live.append(package);
        m_scanned = result->reposScanned;
        m_client.updatePackageVersions(result->packages, result->stacks, live, &m_wide,
                                       next(&StatusRefresh::written));
    }
    void written(const std::expected<void, SupabaseError>& written)
    {
        if (!written)
            return failed(written.error());
        finish(QStringLiteral("Scanned ") + countedText(m_scanned, u"repo", u"repos") +
               QStringLiteral(". Analysis continues on the server."));
        // Comes after a successful write, so that the read can bring in the new versions.
        m_wide.askForPackageRead();
    }
    void failed(const SupabaseError& error) { finish(m_environment.problem(error)); }
    // Success and failure both end here. A path that skipped it would leave m_scanning set, and
    // refreshStatus() would ignore further calls.
    void finish(std::optional<QString> note)
    {
        if (m_self)
            return m_self->endRefresh(std::move(note));
        m_wide.setPackagesNote(std::move(note));
    }

    QPointer<DashboardState> m_self;
    AppWide& m_wide;
    ModelContext& m_caches;
    AccountEnvironment m_environment;
    TavrinClient m_client;
    qint64 m_scanned = 0;
};

void DashboardState::refreshStatus()
{
    if (m_scanning)
        return;
    // Set before the first step, so a second call during the refresh returns at once.
    m_scanning = true;
    m_wide.setPackagesNote(std::nullopt);
    Q_EMIT changed();
    if (!m_environment.auth || !m_environment.transport)
        return endRefresh(AccountAdd::signInFirst);
    (void)StatusRefresh::begin(&StatusRefresh::readProfile, *this);
}

// The note and the flag are both in place before changed() goes out, so a listener reads the
// finished state.
void DashboardState::endRefresh(std::optional<QString> note)
{
    m_wide.setPackagesNote(std::move(note));
    m_scanning = false;
    Q_EMIT changed();
}

#include "moc_dashboard_state.cpp"
