#pragma once

#include "agentapi/agent_api.h"
#include "agentapi/project_summary.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>
#include <vector>

// The reply to GET /v1/projects, kept between requests as one written record
// per project. The context's change signal names the objects touched; the
// records of the projects touched and of those whose record read a touched
// object are written again when the list is next asked for, and the others are
// kept. Another time zone or locale (a finished project's day) or other package
// counts write every record again. Nothing in it depends on the current day.
//
// Writing every record of a large bench loads its tasks from the store, which
// takes far longer than the interface thread may be held. The records are
// written in slices, the event loop turning in between; the requests that come
// meanwhile wait and are all answered with the whole list once the last slice
// is written, changes made in between included.
class ProjectListCache : public QObject {
    Q_OBJECT

public:
    // How much one slice writes: records until the budget is spent, and at
    // least `least` records, so that a small bench is answered at once.
    struct Slices {
        std::chrono::milliseconds budget{8};
        int least = 8;
    };

    explicit ProjectListCache(ModelContext& context, QObject* parent = nullptr);
    ProjectListCache(ModelContext& context, QObject* parent, Slices slices);

    // The reply for the request's calendar and the stack's current counts: the
    // list itself, or one that waits for the slices still to be written.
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

    struct Waiting {
        QPointer<QObject> receiver;
        HTTPResponse::Deliver deliver;
    };

    void follow(const QSet<ModelObject*>& touched);
    // Marks every project's record to be written for the inputs; false when the
    // store could not list the projects, which leaves nothing kept.
    bool summarizeAll(Inputs inputs);
    // Writes one slice of the stale projects' records again, those deleted
    // leaving the list; true when none is left stale.
    bool bringUpToDate();
    // The next slice, and once none is stale, the answer to those waiting.
    void writeSlice();
    HTTPResponse whole();
    void keep(Project* project, ProjectSummary summary);
    void unhook(Project* project);
    void putInOrder();
    QByteArray body() const;

    ModelContext& m_context;
    Slices m_slices;
    // The calendar of the latest request, which the records are written in.
    std::optional<Calendar> m_calendar;
    std::vector<Waiting> m_waiting;
    bool m_sliceQueued = false;
    bool m_reordered = false;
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
