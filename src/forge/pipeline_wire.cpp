#include "forge/pipeline_wire.h"

#include "forge/wire_reader.h"

namespace {

// The object at `first`.`second` below `object`, when each step is there.
std::optional<QJsonObject> nestedObject(WireReader& reader, const QJsonObject& object, QLatin1StringView first,
                                        QLatin1StringView second)
{
    const auto outer = reader.optionalObject(object, first);
    return outer ? reader.optionalObject(*outer, second) : std::nullopt;
}

PipelineWire::Context pipelineContext(WireReader& reader, const QJsonObject& object)
{
    PipelineWire::Context context{
        .typename_ = reader.text(object, QLatin1StringView("__typename")),
        .name = reader.optionalText(object, QLatin1StringView("name")),
        .status = reader.optionalText(object, QLatin1StringView("status")),
        .conclusion = reader.optionalText(object, QLatin1StringView("conclusion")),
        .detailsUrl = reader.optionalText(object, QLatin1StringView("detailsUrl")),
        .workflowName = std::nullopt,
        .context = reader.optionalText(object, QLatin1StringView("context")),
        .state = reader.optionalText(object, QLatin1StringView("state")),
        .targetUrl = reader.optionalText(object, QLatin1StringView("targetUrl")),
    };
    if (const auto suite = reader.optionalObject(object, QLatin1StringView("checkSuite")))
        if (const auto workflow =
                nestedObject(reader, *suite, QLatin1StringView("workflowRun"), QLatin1StringView("workflow")))
            context.workflowName = reader.text(*workflow, QLatin1StringView("name"));
    return context;
}

PipelineWire::Deployment pipelineDeployment(WireReader& reader, const QJsonObject& object)
{
    PipelineWire::Deployment deployment{
        .environment = reader.optionalText(object, QLatin1StringView("environment")),
        .state = reader.optionalText(object, QLatin1StringView("state")),
        .createdAt = reader.optionalDate(object, QLatin1StringView("createdAt")),
    };
    if (const auto status = reader.optionalObject(object, QLatin1StringView("latestStatus"))) {
        deployment.hasLatestStatus = true;
        deployment.latestState = reader.text(*status, QLatin1StringView("state"));
        deployment.environmentUrl = reader.optionalText(*status, QLatin1StringView("environmentUrl"));
        deployment.logUrl = reader.optionalText(*status, QLatin1StringView("logUrl"));
    }
    return deployment;
}

// An http or https address, or none.
std::optional<QUrl> webLink(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || !url.scheme().startsWith(QLatin1StringView("http")))
        return std::nullopt;
    return url;
}

} // namespace

PipelineWire PipelineWire::read(WireReader& reader, const QJsonObject& data)
{
    PipelineWire wire;
    if (const auto commit = nestedObject(reader, data, QLatin1StringView("checks"), QLatin1StringView("object"))) {
        if (const auto rollup = reader.optionalObject(*commit, QLatin1StringView("statusCheckRollup"))) {
            const QJsonObject contexts = reader.object(*rollup, QLatin1StringView("contexts"));
            wire.contexts =
                reader.objectsOrNull(reader.array(contexts, QLatin1StringView("nodes")),
                                     [&](const QJsonObject& node) { return pipelineContext(reader, node); });
        }
    }
    if (const auto commit = nestedObject(reader, data, QLatin1StringView("deploys"), QLatin1StringView("object"))) {
        if (const auto connection = reader.optionalObject(*commit, QLatin1StringView("deployments")))
            wire.deployments =
                reader.objectsOrNull(reader.array(*connection, QLatin1StringView("nodes")),
                                     [&](const QJsonObject& node) { return pipelineDeployment(reader, node); });
    }
    return wire;
}

QSet<QString> PipelineWire::forbiddenKeys(const QList<GraphQLError>& errors)
{
    QSet<QString> keys;
    for (const GraphQLError& error : errors) {
        if (error.type != u"FORBIDDEN" || !error.path || error.path->isEmpty())
            continue;
        if (const QString* key = std::get_if<QString>(&error.path->front()))
            keys.insert(*key);
    }
    return keys;
}

CommitPipeline PipelineWire::commitPipeline(const QString& oid, const QSet<QString>& refused) const
{
    CommitPipeline pipeline{.oid = oid, .checks = std::nullopt, .deployments = std::nullopt};
    if (!refused.contains(QStringLiteral("checks"))) {
        QList<CommitPipeline::Check> checks;
        for (const std::optional<Context>& context : contexts.value_or(QList<std::optional<Context>>())) {
            if (!context)
                continue;
            if (context->typename_ == u"CheckRun") {
                const QString run = context->name.value_or(QStringLiteral("Check"));
                checks.append({
                    .name = context->workflowName ? *context->workflowName + QStringLiteral(" / ") + run : run,
                    .state = ciStateOfCheckRun(context->status, context->conclusion),
                    .url = webLink(context->detailsUrl),
                });
            } else {
                checks.append({
                    .name = context->context.value_or(QStringLiteral("Status")),
                    .state = ciStateOfStatus(context->state),
                    .url = webLink(context->targetUrl),
                });
            }
        }
        pipeline.checks = checks;
    }
    if (!refused.contains(QStringLiteral("deploys"))) {
        QList<CommitPipeline::Deployment> list;
        QSet<QString> seen;
        for (const std::optional<Deployment>& node : deployments.value_or(QList<std::optional<Deployment>>())) {
            if (!node)
                continue;
            const QString environment = node->environment.value_or(QStringLiteral("Deployment"));
            if (seen.contains(environment))
                continue;
            seen.insert(environment);
            list.append({
                .environment = environment,
                .state = ciStateOfDeployment(node->hasLatestStatus ? std::optional(node->latestState) : std::nullopt,
                                             node->state),
                .url = node->hasLatestStatus ? webLink(node->environmentUrl) : std::nullopt,
                .logURL = node->hasLatestStatus ? webLink(node->logUrl) : std::nullopt,
            });
        }
        pipeline.deployments = list;
    }
    return pipeline;
}
