#pragma once

#include "agentapi/agent_api.h"

#include <QObject>

#include <optional>

// The reply to GET /v1/projects, kept between requests: building it walks every
// task of every project, so it is built again only when what it shows may have
// changed. Any change to the bench drops it, since the context's change signal
// does not say which objects changed and a save in the same turn leaves no
// trace of them; so do another time zone or locale (a finished project's day)
// and other package counts. Nothing in it depends on the current day.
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
    struct Kept {
        Inputs inputs;
        HTTPResponse reply;
    };

    ModelContext& m_context;
    std::optional<Kept> m_kept;
};
