#pragma once

#include "agentapi/agent_api.h"
#include "agentapi/project_summary.h"

#include <QObject>

#include <optional>

// The reply to GET /v1/projects, kept between requests as one written record
// per project. The context's change signal names the objects touched; the
// records of the projects touched and of those whose record read a touched
// object are written again when the list is next asked for, and the others are
// kept. Another time zone or locale (a finished project's day) or other package
// counts write every record again. Nothing in it depends on the current day.
class ProjectListCache : public QObject {
    Q_OBJECT

public:
    explicit ProjectListCache(ModelContext& context, QObject* parent = nullptr);

    // The reply for the request's calendar and the stack's current counts.
    HTTPResponse reply(const AgentAPI& api);

    // The reply built from the bench as it is now.
    static HTTPResponse fresh(const AgentAPI& api);

private:
    // Everything besides the bench that the reply is built from.
    struct Inputs {
        QString timeZone;
        QString locale;
        QHash<QString, ProjectRollup> rollups;

        friend bool operator==(const Inputs&, const Inputs&) = default;
    };

    void follow(const QSet<ModelObject*>& touched);
    // Writes every project's record for the inputs; false when the store could
    // not list the projects, which leaves nothing kept.
    bool summarizeAll(const AgentAPI& api, Inputs inputs);
    // Writes the records of the stale projects again; those deleted leave the list.
    void bringUpToDate(const AgentAPI& api);
    void keep(Project* project, ProjectSummary summary);
    void unhook(Project* project);
    void putInOrder();
    QByteArray body() const;

    ModelContext& m_context;
    // The inputs the kept records were written from; none while nothing is kept.
    std::optional<Inputs> m_inputs;
    QHash<Project*, ProjectSummary> m_summaries;
    // For each object a record read, the projects whose record read it.
    QMultiHash<const ModelObject*, Project*> m_readers;
    QSet<Project*> m_stale;
    // The listed projects in the list's order.
    QList<Project*> m_listed;
    std::optional<HTTPResponse> m_reply;
};
