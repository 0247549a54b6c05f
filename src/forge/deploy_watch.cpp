/*
 * Follows merged commits until their checks and deployments have ended, and posts a notification
 * with the outcome. `track` and `restore` put watches on the list and start a timer loop; each
 * pass reads the pipelines one after another, `settle` moves each watch to its next phase, and the
 * pass ends by clearing out old successes and sleeping. Changes to the list go through
 * `setWatches`, which caps, saves and signals it. Watches still running are kept in the settings,
 * so they outlast a restart.
 */
#include "forge/deploy_watch.h"

#include "platform/defaults.h"
#include "platform/json_writer.h"
#include "platform/log.h"
#include "platform/notifier.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString watchesKey = u"deployWatches"_s;
// Kept dates count seconds from the start of 2001, UTC.
const QDateTime keptEpoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

bool isDone(CIState state)
{
    // The same three states that `CommitPipeline::isSettled` accepts; the two have to agree, or
    // the summary would count checks as open on a settled commit.
    return state == CIState::passed || state == CIState::failed || state == CIState::skipped;
}

// "2 of 5 checks done", "build failed" and the like; none without checks.
std::optional<QString> checksSummary(const QList<CommitPipeline::Check>& checks)
{
    if (checks.isEmpty())
        return std::nullopt;
    QList<const CommitPipeline::Check*> failed;
    qsizetype done = 0;
    for (const CommitPipeline::Check& check : checks) {
        if (check.state == CIState::failed)
            failed.append(&check);
        // A failed check is done too, but the count is shown only when nothing failed, because the
        // failure texts below return first.
        if (isDone(check.state))
            ++done;
    }
    if (failed.size() == 1)
        return failed.front()->name + u" failed"_s;
    if (failed.size() > 1)
        return QString::number(failed.size()) + u" checks failed"_s;
    // One passed, one running and one waiting check give "1 of 3 checks done".
    if (done < checks.size())
        return u"%1 of %2 checks done"_s.arg(done).arg(checks.size());
    // Everything is done and nothing failed here. Skipped checks are counted in, so two passed and
    // one skipped give "3 checks passed".
    return checks.size() == 1 ? u"Check passed"_s : QString::number(checks.size()) + u" checks passed"_s;
}

QString deploymentSummary(const CommitPipeline::Deployment& deployment)
{
    switch (deployment.state) {
    case CIState::waiting:
        return deployment.environment + u" queued"_s;
    case CIState::running:
        return deployment.environment + u" deploying"_s;
    case CIState::failed:
        return deployment.environment + u" deploy failed"_s;
    case CIState::skipped:
        return deployment.environment + u" superseded"_s;
    case CIState::passed:
        return u"Live on "_s + deployment.environment;
    }
    return {};
}

QJsonObject keptOf(const DeployWatch::Watch& watch)
{
    // Holds what is needed to take up the watch again. The id, phase, pipeline and count of
    // settled reads are left out, so a restored watch starts over with a new read.
    return {
        {u"projectID"_s, watch.projectID.toString(QUuid::WithoutBraces).toUpper()},
        {u"slug"_s, watch.slug.text()},
        {u"provider"_s, rawText(watch.provider)},
        {u"ref"_s, watch.ref},
        {u"title"_s, watch.title},
        {u"base"_s, watch.base},
        {u"oid"_s, watch.oid},
        {u"mergedAt"_s, double(keptEpoch.msecsTo(watch.mergedAt)) / 1000},
    };
}

// A kept entry with every member of its type, or none.
std::optional<QJsonObject> completeKept(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // The types are checked first because Qt's JSON conversions do not fail: a member of the wrong
    // type would quietly become an empty string or 0.
    for (const char* key : {"projectID", "slug", "provider", "ref", "title", "base", "oid"})
        if (!object.value(QLatin1String(key)).isString())
            return std::nullopt;
    if (!object.value("mergedAt"_L1).isDouble())
        return std::nullopt;
    // The nil UUID is a UUID too, so the text's form is what counts.
    static const QRegularExpression uuid(u"^[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}$"_s);
    if (!uuid.match(object.value("projectID"_L1).toString()).hasMatch())
        return std::nullopt;
    return object;
}

} // namespace

void DeployWatch::sleepOnTimer(std::chrono::seconds wait, QObject* context, std::function<void()> then)
{
    // Tied to `context`, so the call is dropped when that object is destroyed before the time is
    // up.
    QTimer::singleShot(wait, context, std::move(then));
}

QString DeployWatch::Watch::summary() const
{
    const QString waitingText = u"Waiting for checks to start…"_s;
    if (phase == Phase::nothingRan) {
        // Two absent lists mean that the forge reported neither, which is explained as missing
        // access; empty lists mean that there was nothing to run.
        if (pipeline && !pipeline->checks && !pipeline->deployments)
            return u"Tavrin can't read checks — give its GitHub App read access to Checks and Commit statuses."_s;
        return u"Nothing ran on this commit."_s;
    }
    // A read problem shows only while there is no pipeline. After one good read, later failures
    // leave the last known state on display.
    if (!pipeline)
        return problem.value_or(waitingText);
    QStringList parts;
    // An absent list is named as unreadable, while an empty one adds nothing and leaves the text
    // to the deployments or the waiting line.
    if (pipeline->checks) {
        if (const auto checks = checksSummary(*pipeline->checks))
            parts.append(*checks);
    } else {
        parts.append(u"checks can't be read"_s);
    }
    for (const CommitPipeline::Deployment& deployment :
         pipeline->deployments.value_or(QList<CommitPipeline::Deployment>{}))
        parts.append(deploymentSummary(deployment));
    if (parts.isEmpty())
        parts.append(waitingText);
    if (phase == Phase::gaveUp)
        parts.append(u"stopped watching after %1 minutes"_s.arg(givingUpMinutes));
    return parts.join(u" · "_s);
}

DeployWatch::DeployWatch(Defaults& defaults, Read read, Timing timing, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_read(std::move(read)), m_timing(std::move(timing))
{
    // Comes after the members are set, since restoring reads the settings and the clock and may
    // start the timer.
    restore();
}

DeployWatch::~DeployWatch() = default;

DeployWatch::Read DeployWatch::readThrough(std::function<std::shared_ptr<const Forge>(Provider)> forges)
{
    return [forges = std::move(forges)](const RepoSlug& slug, Provider provider, const QString& oid,
                                        const QObject* context, Forge::Done<CommitPipeline> done) {
        const std::shared_ptr<const Forge> forge = forges(provider);
        // The callback holds the forge, so it lives until the answer has come even if nobody else
        // keeps it.
        forge->pipeline(slug, oid, context, [forge, done = std::move(done)](Forge::Result<CommitPipeline> pipeline) {
            done(std::move(pipeline));
        });
    };
}

void DeployWatch::setWatches(QList<Watch> watches)
{
    // New watches are put in front, so the cap drops the oldest ones at the end.
    watches = watches.first(std::min(watches.size(), maximumWatches));
    // An unchanged list is neither saved nor signalled, so a caller may pass one without checking
    // first.
    if (watches == m_watches)
        return;
    m_watches = std::move(watches);
    save();
    Q_EMIT watchesChanged();
}

void DeployWatch::save()
{
    QJsonArray kept;
    // Watches that have ended are left out, so they are gone after a restart, failed ones
    // included.
    for (const Watch& watch : m_watches)
        if (watch.isWatching())
            kept.append(keptOf(watch));
    if (const auto bytes = JsonWriter::write(kept))
        m_defaults.setData(watchesKey, *bytes);
    else
        m_defaults.remove(watchesKey);
}

void DeployWatch::restore()
{
    const std::optional<QByteArray> data = m_defaults.dataValue(watchesKey);
    if (!data)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isArray())
        return;
    QList<QJsonObject> entries;
    for (const QJsonValue& value : document.array()) {
        // One incomplete entry leaves everything as it is until the next save.
        const std::optional<QJsonObject> entry = completeKept(value);
        if (!entry)
            return;
        entries.append(*entry);
    }
    const QDateTime now = m_timing.clock();
    QList<Watch> restored;
    for (const QJsonObject& entry : entries) {
        // Undoes the conversion in `keptOf`: a kept 1.5 means 1500 milliseconds after the epoch.
        const QDateTime mergedAt = keptEpoch.addMSecs(qint64(entry.value("mergedAt"_L1).toDouble() * 1000));
        const std::optional<RepoSlug> slug = RepoSlug::parse(entry.value("slug"_L1).toString());
        const std::optional<Provider> provider = fromRawText<Provider>(entry.value("provider"_L1).toString());
        // Drops a watch whose time ran out while the program was closed, and one whose slug or
        // provider no longer parses. Unlike an incomplete entry, these do not stop the others from
        // being restored.
        if (mergedAt.msecsTo(now) >= givingUpSeconds * 1000 || !slug || !provider)
            continue;
        Watch watch;
        watch.projectID = QUuid::fromString(entry.value("projectID"_L1).toString());
        watch.slug = *slug;
        watch.provider = *provider;
        watch.ref = entry.value("ref"_L1).toString();
        watch.title = entry.value("title"_L1).toString();
        watch.base = entry.value("base"_L1).toString();
        watch.oid = entry.value("oid"_L1).toString();
        watch.mergedAt = mergedAt;
        restored.append(watch);
    }
    if (restored.isEmpty())
        return;
    setWatches(std::move(restored));
    startLoop();
}

void DeployWatch::track(const QUuid& projectID, const RepoSlug& slug, Provider provider, const QString& ref,
                        const QString& title, const QString& base, const QString& oid)
{
    const QDateTime mergedAt = m_timing.clock();
    // GitLab's pipelines are not read, so such a watch could only give up.
    if (provider == Provider::gitlab || oid.isEmpty())
        return;
    // A commit is watched once. An ended watch that is still listed counts as well, so the same
    // commit can be tracked again only after that one has left the list.
    if (std::ranges::any_of(m_watches, [&oid](const Watch& watch) { return watch.oid == oid; }))
        return;
    Watch watch;
    watch.projectID = projectID;
    watch.slug = slug;
    watch.provider = provider;
    watch.ref = ref;
    watch.title = title;
    watch.base = base;
    watch.oid = oid;
    watch.mergedAt = mergedAt;
    // The change is made on a copy, because `setWatches` compares the new list with the current
    // one to see whether anything changed.
    QList<Watch> watches = m_watches;
    watches.prepend(watch);
    setWatches(std::move(watches));
    startLoop();
}

void DeployWatch::remove(const QUuid& id)
{
    QList<Watch> kept = m_watches;
    // A pass under way may still hold a copy of this watch and read it, but its answer finds no
    // matching id and is dropped.
    kept.removeIf([&id](const Watch& watch) { return watch.id == id; });
    setWatches(std::move(kept));
}

bool DeployWatch::needsLoop() const
{
    // A finished watch without a failure still has to leave the list.
    return std::ranges::any_of(m_watches, [](const Watch& watch) {
        // Failed, given-up and nothing-ran watches stay listed until they are removed or pushed
        // out by the cap, and do not keep the loop running by themselves.
        return watch.isWatching() ||
               (watch.phase == Phase::finished && !(watch.pipeline && watch.pipeline->anyFailed()));
    });
}

void DeployWatch::startLoop()
{
    // Keeps a single chain of timers going. Without the flag, each tracked commit would start
    // another loop and the same pipelines would be read several times over.
    if (m_looping)
        return;
    m_looping = true;
    m_timing.sleep(firstPass, this, [this] { pass(); });
}

void DeployWatch::pass()
{
    if (!needsLoop()) {
        // Clearing the flag lets the next `track` start the loop again.
        m_looping = false;
        return;
    }
    // The pass works through a copy of the list and uses one time throughout, so all its watches
    // are measured against the same moment.
    readNext(m_watches, m_timing.clock());
}

void DeployWatch::readNext(QList<Watch> pending, QDateTime now)
{
    // Reads go one at a time; the list may change meanwhile, so a result
    // goes to the watch with the same id, if it is still there.
    pending.removeIf([](const Watch& watch) { return !watch.isWatching(); });
    if (pending.isEmpty()) {
        QList<Watch> kept = m_watches;
        // Successes leave the list once they have lingered long enough. One that finished in this
        // very pass has an age of 0 and stays, since `finishedAt` was set to the same `now`.
        kept.removeIf([&now](const Watch& watch) {
            return watch.phase == Phase::finished && !(watch.pipeline && watch.pipeline->anyFailed()) &&
                   watch.finishedAt && watch.finishedAt->msecsTo(now) > lingerSeconds * 1000;
        });
        setWatches(std::move(kept));
        // `setWatches` saves only on a change; this writes the list at the end of each pass
        // regardless.
        save();
        // The wait begins after the last answer, so a slow read delays the next pass instead of
        // overlapping with it.
        m_timing.sleep(betweenPasses, this, [this] { pass(); });
        return;
    }
    const Watch next = pending.takeFirst();
    m_read(next.slug, next.provider, next.oid, this,
                 [this, id = next.id, oid = next.oid, pending = std::move(pending),
                  now](Forge::Result<CommitPipeline> pipeline) {
                     // `as_const` gives const iterators without detaching the shared list, so they
                     // match the `cbegin` and `cend` used with them.
                     const auto found = std::ranges::find(std::as_const(m_watches), id, &Watch::id);
                     if (found != m_watches.cend()) {
                         QList<Watch> watches = m_watches;
                         Watch& watch = watches[std::distance(m_watches.cbegin(), found)];
                         if (pipeline) {
                             watch.pipeline = std::move(*pipeline);
                             watch.problem.reset();
                         } else {
                             // The last pipeline stays in place, and `settle` still runs below, so
                             // a forge that keeps failing cannot hold a watch past its time limit.
                             watch.problem = pipeline.error().message();
                             qCCritical(lcDeploys, "Pipeline read for %s failed: %s", qPrintable(oid),
                                        qPrintable(pipeline.error().message()));
                         }
                         settle(watch, now);
                         // Copied first, because `watch` refers into the list that is moved away
                         // on the next line.
                         const Watch settled = watch;
                         setWatches(std::move(watches));
                         // Only watches still running are read, so this is true just once for
                         // each, on the pass that ends it.
                         if (!settled.isWatching())
                             announceFinish(settled);
                     }
                     // Stands outside the branch above: the chain has to go on after a removed
                     // watch or a failed read, or the loop would stop for good.
                     readNext(pending, now);
                 });
}

void DeployWatch::settle(Watch& watch, const QDateTime& now) const
{
    // In milliseconds, so that a limit passed by a fraction of a second counts.
    const qint64 elapsed = watch.mergedAt.msecsTo(now);
    if (watch.pipeline) {
        const CommitPipeline& pipeline = *watch.pipeline;
        // Waiting cannot help when neither list is reported, so this ends the watch at once; two
        // empty lists get the grace period further down.
        if (!pipeline.checks && !pipeline.deployments) {
            watch.phase = Phase::nothingRan;
            return;
        }
        if (pipeline.hasAnything() && pipeline.isSettled()) {
            ++watch.settledReads;
            // One failure is enough to finish, but a success needs a count of 2, which leaves time
            // for checks that start late. Successful reads that find passed, running, passed and
            // passed count 1, 0, 1 and 2, and finish on the fourth.
            if (pipeline.anyFailed() || watch.settledReads >= 2) {
                watch.phase = Phase::finished;
                watch.finishedAt = now;
                return;
            }
        } else {
            watch.settledReads = 0;
        }
        if (!pipeline.hasAnything() && elapsed > nothingRanSeconds * 1000) {
            watch.phase = Phase::nothingRan;
            return;
        }
    }
    // Comes last, so a watch that finishes on the pass in which its time runs out is reported as
    // finished and not as given up.
    if (elapsed > givingUpSeconds * 1000)
        watch.phase = Phase::gaveUp;
}

QString DeployWatch::outcome(const CommitPipeline& pipeline)
{
    // Held in a local because the iterator found below points into it; a temporary list would be
    // gone by then.
    const QList<CommitPipeline::Check> checks = pipeline.checks.value_or(QList<CommitPipeline::Check>{});
    const auto failedCheck = std::ranges::find(checks, CIState::failed, &CommitPipeline::Check::state);
    // Failures are looked for before successes, and checks before deployments, so a commit that is
    // live but has a failed check is announced by that check.
    if (failedCheck != checks.end())
        return u"failed: "_s + failedCheck->name;
    const QList<CommitPipeline::Deployment> deployments =
        pipeline.deployments.value_or(QList<CommitPipeline::Deployment>{});
    const auto failed = std::ranges::find(deployments, CIState::failed, &CommitPipeline::Deployment::state);
    if (failed != deployments.end())
        return u"failed to deploy to "_s + failed->environment;
    const auto live = std::ranges::find(deployments, CIState::passed, &CommitPipeline::Deployment::state);
    if (live != deployments.end())
        return u"is live on "_s + live->environment;
    return u"passed its checks"_s;
}

void DeployWatch::announceFinish(const Watch& watch) const
{
    // Ran nothing or gave up: nothing to tell.
    if (watch.phase != Phase::finished || !watch.pipeline)
        return;
    // A ref "fix-login" whose check "build" failed gives "fix-login failed: build".
    const QString title = watch.ref + u' ' + outcome(*watch.pipeline);
    const QString body = watch.title + u" · "_s + watch.base + u" at "_s + watch.oid.left(7);
    qCInfo(lcDeploys, "%s: %s", qPrintable(title), qPrintable(body));
    Notifier::shared().post(title, body, NotificationDestination::toProject(watch.projectID));
}

#include "moc_deploy_watch.cpp"
