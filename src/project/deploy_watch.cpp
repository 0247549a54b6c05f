/*
 * Keeps the list of watched commits in the defaults store as one JSON array and words the progress
 * line of each watch. The constructor loads the array through watchOf, which drops entries it
 * can't use. Later changes, remove included, pass through setWatches, which trims, compares,
 * stores and then signals. The small helpers come in writing and reading pairs that share key
 * names and state words, so both halves of a pair have to change together.
 */
#include "project/deploy_watch.h"

#include "platform/defaults.h"
#include "platform/json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString watchesKey = QStringLiteral("deployWatches");

// These words are the stored form of a phase, not display text. Changing one makes phaseOf miss it
// in data saved earlier, and watchOf then drops that watch.
QString phaseText(DeployWatch::Phase phase)
{
    switch (phase) {
    case DeployWatch::Phase::finished:
        return QStringLiteral("finished");
    case DeployWatch::Phase::watching:
        return QStringLiteral("watching");
    case DeployWatch::Phase::nothingRan:
        return QStringLiteral("nothingRan");
    case DeployWatch::Phase::gaveUp:
        return QStringLiteral("gaveUp");
    }
    return {};
}

std::optional<DeployWatch::Phase> phaseOf(const QString& text)
{
    // Searching by the written word keeps the two directions in step. A phase added to phaseText
    // has to join this list too, or its watches are saved but not loaded again.
    for (const auto phase : {DeployWatch::Phase::finished, DeployWatch::Phase::watching, DeployWatch::Phase::nothingRan,
                             DeployWatch::Phase::gaveUp})
        if (phaseText(phase) == text)
            return phase;
    return std::nullopt;
}

// An absent address leaves its key out, which urlOf reads back as none. The fully encoded form
// suits the strict parsing there.
void putUrl(QJsonObject& object, const char* key, const std::optional<QUrl>& url)
{
    if (url)
        object.insert(QLatin1String(key), url->toString(QUrl::FullyEncoded));
}

std::optional<QUrl> urlOf(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    // Strict mode refuses malformed text instead of repairing it, so a damaged address reads as
    // none while the rest of its row is kept.
    const QUrl url(value.toString(), QUrl::StrictMode);
    return url.isValid() ? std::optional(url) : std::nullopt;
}

std::optional<CIState> stateOf(const QJsonObject& object)
{
    return fromRawText<CIState>(object.value(QLatin1String("state")).toString());
}

QJsonObject pipelineJson(const CommitPipeline& pipeline)
{
    QJsonObject object{{QStringLiteral("oid"), pipeline.oid}};
    // A list that is absent and a list that is empty mean different things to summary(): the first
    // gets no key here, the second is written as an empty array.
    if (pipeline.checks) {
        QJsonArray checks;
        for (const CommitPipeline::Check& check : *pipeline.checks) {
            QJsonObject row{{QStringLiteral("name"), check.name}, {QStringLiteral("state"), rawText(check.state)}};
            putUrl(row, "url", check.url);
            checks.append(row);
        }
        object.insert(QStringLiteral("checks"), checks);
    }
    if (pipeline.deployments) {
        QJsonArray deployments;
        for (const CommitPipeline::Deployment& deployment : *pipeline.deployments) {
            QJsonObject row{{QStringLiteral("environment"), deployment.environment},
                            {QStringLiteral("state"), rawText(deployment.state)}};
            putUrl(row, "url", deployment.url);
            putUrl(row, "logURL", deployment.logURL);
            deployments.append(row);
        }
        object.insert(QStringLiteral("deployments"), deployments);
    }
    return object;
}

// Reads back what pipelineJson wrote, keeping an absent list apart from an empty one. A row whose
// state isn't recognised is skipped alone: three checks with one unknown state load as two.
std::optional<CommitPipeline> pipelineOf(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    CommitPipeline pipeline{object.value(QLatin1String("oid")).toString(), std::nullopt, std::nullopt};
    if (object.value(QLatin1String("checks")).isArray()) {
        pipeline.checks.emplace();
        for (const QJsonValue& row : object.value(QLatin1String("checks")).toArray())
            if (const auto state = stateOf(row.toObject()))
                pipeline.checks->append({row[QLatin1String("name")].toString(), *state, urlOf(row.toObject(), "url")});
    }
    if (object.value(QLatin1String("deployments")).isArray()) {
        pipeline.deployments.emplace();
        for (const QJsonValue& row : object.value(QLatin1String("deployments")).toArray())
            if (const auto state = stateOf(row.toObject()))
                pipeline.deployments->append({row[QLatin1String("environment")].toString(), *state,
                                              urlOf(row.toObject(), "url"), urlOf(row.toObject(), "logURL")});
    }
    return pipeline;
}

QJsonObject watchJson(const DeployWatch::Watch& watch)
{
    QJsonObject object{
        {QStringLiteral("id"), watch.id.toString(QUuid::WithoutBraces)},
        {QStringLiteral("projectID"), watch.projectID.toString(QUuid::WithoutBraces)},
        {QStringLiteral("slug"), watch.slug},
        {QStringLiteral("provider"), rawText(watch.provider)},
        {QStringLiteral("ref"), watch.ref},
        {QStringLiteral("title"), watch.title},
        {QStringLiteral("base"), watch.base},
        {QStringLiteral("oid"), watch.oid},
        {QStringLiteral("mergedAt"), watch.mergedAt.toString(Qt::ISODateWithMs)},
        {QStringLiteral("phase"), phaseText(watch.phase)},
        {QStringLiteral("settledReads"), watch.settledReads},
    };
    // Optional parts are written only when set, so a missing key reads back as unset.
    if (watch.pipeline)
        object.insert(QStringLiteral("pipeline"), pipelineJson(*watch.pipeline));
    if (watch.problem)
        object.insert(QStringLiteral("problem"), *watch.problem);
    if (watch.finishedAt)
        object.insert(QStringLiteral("finishedAt"), watch.finishedAt->toString(Qt::ISODateWithMs));
    return object;
}

// Only the id, the phase and the commit id are required. A value that isn't an object becomes an
// empty one and fails on the id; other missing text fields load empty.
std::optional<DeployWatch::Watch> watchOf(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QUuid id(object.value(QLatin1String("id")).toString());
    const auto phase = phaseOf(object.value(QLatin1String("phase")).toString());
    const QString oid = object.value(QLatin1String("oid")).toString();
    if (id.isNull() || !phase || oid.isEmpty())
        return std::nullopt;
    DeployWatch::Watch watch;
    watch.id = id;
    watch.projectID = QUuid(object.value(QLatin1String("projectID")).toString());
    watch.slug = object.value(QLatin1String("slug")).toString();
    // A provider that isn't recognised loads as GitHub rather than costing the whole watch.
    watch.provider =
        fromRawText<Provider>(object.value(QLatin1String("provider")).toString()).value_or(Provider::github);
    watch.ref = object.value(QLatin1String("ref")).toString();
    watch.title = object.value(QLatin1String("title")).toString();
    watch.base = object.value(QLatin1String("base")).toString();
    watch.oid = oid;
    watch.mergedAt = QDateTime::fromString(object.value(QLatin1String("mergedAt")).toString(), Qt::ISODateWithMs);
    watch.pipeline = pipelineOf(object.value(QLatin1String("pipeline")));
    if (object.value(QLatin1String("problem")).isString())
        watch.problem = object.value(QLatin1String("problem")).toString();
    watch.phase = *phase;
    const QDateTime finished =
        QDateTime::fromString(object.value(QLatin1String("finishedAt")).toString(), Qt::ISODateWithMs);
    // A missing or unreadable date parses as invalid and leaves the finish time unset.
    if (finished.isValid())
        watch.finishedAt = finished;
    watch.settledReads = object.value(QLatin1String("settledReads")).toInt();
    return watch;
}

// "2 of 5 checks done", "build failed" and the like; none without checks.
std::optional<QString> checksPhrase(const QList<CommitPipeline::Check>& checks)
{
    if (checks.isEmpty())
        return std::nullopt;
    // Points into the caller's list, which stays unchanged for the length of this call.
    QList<const CommitPipeline::Check*> failed;
    qsizetype settled = 0;
    for (const CommitPipeline::Check& check : checks) {
        if (check.state == CIState::failed)
            failed.append(&check);
        if (check.state == CIState::passed || check.state == CIState::failed || check.state == CIState::skipped)
            ++settled;
    }
    // Failure outranks progress: passed, failed and running checks give the failed one's name at
    // once, not "2 of 3 checks done".
    if (failed.size() == 1)
        return failed.front()->name + QStringLiteral(" failed");
    if (failed.size() > 1)
        return QString::number(failed.size()) + QStringLiteral(" checks failed");
    // Nothing has failed here. Skipped checks count as done, so passed, skipped and running read
    // "2 of 3 checks done".
    if (settled < checks.size())
        return QStringLiteral("%1 of %2 checks done").arg(settled).arg(checks.size());
    return checks.size() == 1 ? QStringLiteral("Check passed")
                              : QString::number(checks.size()) + QStringLiteral(" checks passed");
}

QString deploymentPhrase(const CommitPipeline::Deployment& deployment)
{
    switch (deployment.state) {
    case CIState::waiting:
        return deployment.environment + QStringLiteral(" queued");
    case CIState::running:
        return deployment.environment + QStringLiteral(" deploying");
    case CIState::failed:
        return deployment.environment + QStringLiteral(" deploy failed");
    case CIState::skipped:
        return deployment.environment + QStringLiteral(" superseded");
    case CIState::passed:
        return QStringLiteral("Live on ") + deployment.environment;
    }
    return {};
}

} // namespace

// Joins the checks phrase and one phrase per deployment. With two of five checks settled, none
// failed, and a running deployment to "production", it gives "2 of 5 checks done · production
// deploying".
QString DeployWatch::Watch::summary() const
{
    const QString waitingText = QStringLiteral("Waiting for checks to start…");
    if (phase == Phase::nothingRan) {
        // Both lists absent means neither could be read. A list that was read but is empty falls
        // through to the plain answer below.
        if (pipeline && !pipeline->checks && !pipeline->deployments)
            return QStringLiteral("Tavrin can't read checks — give its GitHub App read access to Checks and Commit "
                                  "statuses.");
        return QStringLiteral("Nothing ran on this commit.");
    }
    if (!pipeline)
        return problem.value_or(waitingText);
    QStringList parts;
    if (pipeline->checks) {
        if (const auto phrase = checksPhrase(*pipeline->checks))
            parts.append(*phrase);
    } else {
        parts.append(QStringLiteral("checks can't be read"));
    }
    // Unlike unread checks, an unread deployment list adds no words.
    for (const CommitPipeline::Deployment& deployment :
         pipeline->deployments.value_or(QList<CommitPipeline::Deployment>{}))
        parts.append(deploymentPhrase(deployment));
    // Reached when the checks were read but are empty and there is no deployment to tell of.
    if (parts.isEmpty())
        parts.append(waitingText);
    if (phase == Phase::gaveUp)
        parts.append(QStringLiteral("stopped watching after %1 minutes").arg(givingUpMinutes));
    return parts.join(QStringLiteral(" · "));
}

// Missing or broken JSON gives an empty array and so no watches. The limit counts only entries
// that were kept, so an unusable one doesn't take a place. Loading neither saves nor signals.
DeployWatch::DeployWatch(Defaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults)
{
    const QJsonDocument document = QJsonDocument::fromJson(m_defaults.dataValue(watchesKey).value_or(QByteArray()));
    for (const QJsonValue& value : document.array())
        if (const auto watch = watchOf(value); watch && m_watches.size() < maximumWatches)
            m_watches.append(*watch);
}

// Entries past the limit are cut from the end, so the order of the list decides which stay. The
// comparison comes after the cut, because a list differing only in its cut part is no change.
void DeployWatch::setWatches(QList<Watch> watches)
{
    watches = watches.first(std::min(watches.size(), maximumWatches));
    if (watches == m_watches)
        return;
    m_watches = std::move(watches);
    // Stored before the signal, so save() has already run when listeners react.
    save();
    Q_EMIT watchesChanged();
}

void DeployWatch::remove(const QUuid& id)
{
    // Works on a copy so that setWatches can still compare old with new. An id that isn't in the
    // list leaves both equal, and nothing is saved or signalled.
    QList<Watch> kept = m_watches;
    kept.removeIf([&id](const Watch& watch) { return watch.id == id; });
    setWatches(std::move(kept));
}

void DeployWatch::save()
{
    QJsonArray array;
    for (const Watch& watch : m_watches)
        array.append(watchJson(watch));
    // If writing the JSON yields nothing, the value stored earlier stays in place.
    if (const auto bytes = JsonWriter::write(array))
        m_defaults.setData(watchesKey, *bytes);
}
