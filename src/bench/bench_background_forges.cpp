#include "app/app_wide.h"
#include "bench/bench_background.h"
#include "forge/deploy_watch.h"
#include "forge/forge_auth.h"
#include "forge/forge_services.h"
#include "model/project.h"
#include "platform/log.h"
#include "platform/store/model_context.h"

namespace {

const QString connectForgeFirst = QStringLiteral("Connect a forge first \u2014 Settings, then GitHub or GitLab.");

} // namespace

QString BenchBackground::readStatusText(int repositoriesRead, const QStringList& repositoriesMissing)
{
    if (repositoriesRead == 0 && repositoriesMissing.isEmpty())
        return QStringLiteral("No repos connected yet \u2014 open a project and point it at one.");
    if (!repositoriesMissing.isEmpty()) {
        QString text = QStringLiteral("Read %1 \u2014 couldn't reach %2").arg(repositoriesRead).arg(repositoriesMissing.first());
        if (repositoriesMissing.size() > 1)
            text += QStringLiteral(" and %1 more").arg(repositoriesMissing.size() - 1);
        return text + u'.';
    }
    return QStringLiteral("Read %1 %2.").arg(repositoriesRead).arg(repositoriesRead == 1 ? u"repo" : u"repos");
}

void BenchBackground::readForges()
{
    ForgeServices* forges = m_wide.forges();
    if (forges)
        // The read starts once the keychain has said which forges are
        // signed in, so a token that comes late is still read with.
        return forges->auth().whenRead(this, [this] { readConnectedForges(); });
    readConnectedForges();
}

void BenchBackground::readConnectedForges()
{
    ForgeServices* forges = m_wide.forges();
    if (!forges || !forges->auth().firstConnected()) {
        // A keychain that cannot be read looks like no sign-in; say so.
        std::optional<QString> trouble;
        for (const Provider provider : {Provider::github, Provider::gitlab})
            if (forges && !trouble)
                trouble = forges->signInTrouble(provider);
        m_wide.showReadStatus(trouble.value_or(connectForgeFirst));
        return;
    }
    // A read still running writes what it reads into the store, but only
    // this one reports.
    delete m_forgeRead.data();
    auto* run = new QObject(this);
    m_forgeRead = run;
    m_wide.setIsReading(true);
    const QList<Project*> projects = m_context.fetch<Project>().value_or(QList<Project*>{});
    forges->syncService().sync(projects, m_context, QDateTime::currentDateTimeUtc(), run,
                               [this, run](std::expected<SyncService::Outcome, ClientError> result) {
                                   finishForgeRead(run, std::move(result));
                               });
}

void BenchBackground::finishForgeRead(QObject* run, std::expected<SyncService::Outcome, ClientError> result)
{
    const auto done = [this, run] {
        m_wide.setIsReading(false);
        run->deleteLater();
    };
    ForgeServices* forges = m_wide.forges();
    if (!forges)
        return done();
    if (!result) {
        qCWarning(lcSync, "Reading the forges failed: %s", qPrintable(result.error().message()));
        m_wide.showReadStatus(result.error().message());
        if (result.error().kind != ClientError::Kind::unauthorized)
            return done();
        QList<Provider> connected;
        for (const Provider provider : {Provider::github, Provider::gitlab})
            if (forges->auth().isConnected(provider))
                connected.append(provider);
        return recheckSavedTokens(connected, run, done);
    }
    const SyncService::Outcome outcome = *std::move(result);
    m_wide.setLastReadAt(QDateTime::currentDateTimeUtc());
    recheckSavedTokens(outcome.refused, run, [this, outcome, done] {
        if (ForgeServices* services = m_wide.forges()) {
            for (const SyncService::TipMove& tip : outcome.tipsMoved)
                services->deploys().track(tip.projectID, tip.slug, tip.provider, tip.branch,
                                          tip.headline.value_or(QStringLiteral("New commit on ") + tip.branch),
                                          tip.branch, tip.oid);
        }
        m_wide.showReadStatus(readStatusText(outcome.repositoriesRead, outcome.repositoriesMissing));
        done();
    });
}

void BenchBackground::recheckSavedTokens(QList<Provider> providers, QObject* run, std::function<void()> then)
{
    ForgeServices* forges = m_wide.forges();
    if (providers.isEmpty() || !forges)
        return then();
    const Provider next = providers.takeFirst();
    QPointer<QObject> guard(run);
    forges->auth().controller(next).recheckSavedToken(
        [this, guard, providers = std::move(providers), then = std::move(then)]() mutable {
            if (guard)
                recheckSavedTokens(std::move(providers), guard, std::move(then));
        });
}
