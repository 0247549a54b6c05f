#pragma once

#include "api_fixture.h"

#include "agentapi/http_request.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/defaults.h"
#include "platform/iso_date.h"
#include "platform/uuid_text.h"
#include "time/time_keeper.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// Wall-clock time in Berlin, as UTC.
inline QDateTime berlin(int year, int month, int day, int hour = 0, int minute = 0)
{
    return localTime(zones::berlin, year, month, day, hour, minute).toUTC();
}

// The API fixture with the bench's clock beside the log of agents' changes,
// on a Thursday in Berlin. The clock reads the fixture's `now` and calendar as
// the present, so the routes and the clock agree.
class RouteTest : public ApiFixture {
protected:
    using Run = TimeKeeper::EntrySnapshot::Run;

    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("settings.ini"))};
    std::unique_ptr<TimeKeeper> keeper = std::make_unique<TimeKeeper>(
        *context, defaults,
        TimeKeeper::Setup{.currentDate = [this] { return now; }, .currentCalendar = [this] { return calendar; }});
    bool withClock = true;

    RouteTest() { now = berlin(2026, 3, 5, 11, 0); }

    HTTPResponse send(const QString& method, const QString& path, const QByteArray& body = {},
                      const QString& client = QStringLiteral("agent"))
    {
        AgentAPI routes = api();
        routes.clock = withClock ? keeper.get() : nullptr;
        return settled(routes.handle(HTTPRequest{method, path, {{QStringLiteral("x-tavrin-client"), client}}, body}));
    }
    HTTPResponse post(const QString& path, const QByteArray& body = "{}")
    {
        return send(QStringLiteral("POST"), path, body);
    }
    HTTPResponse undo(const QString& client = QStringLiteral("agent"))
    {
        return send(QStringLiteral("POST"), QStringLiteral("/v1/undo"), {}, client);
    }

    static QJsonObject object(const HTTPResponse& response) { return json(response).toObject(); }

    // Time written into the store as a correction would, made a day ago.
    TimeEntry* addEntry(Project* project, const QList<Run>& runs, const QString& note = QString())
    {
        return keeper->restore({.id = QUuid::createUuid(),
                                .projectID = project->id(),
                                .projectName = project->name(),
                                .note = note,
                                .taskID = std::nullopt,
                                .createdAt = now.addDays(-1),
                                .runs = runs});
    }
    void save() { ASSERT_TRUE(context->save().has_value()); }

    // Everything the routes can change, as sorted lines of text: two benches
    // with equal dumps hold the same work. Order values, unseen marks and ids of
    // projects and tasks are in; the ids of planned days, entries and sessions,
    // which a restore may renew, are not.
    QStringList dump() const
    {
        const auto day = [](const std::optional<QDateTime>& date) {
            return date ? isoMillis(*date) : QStringLiteral("-");
        };
        QStringList lines;
        for (const Project* p : all<Project>())
            lines << QStringList{QStringLiteral("project"),
                                 uuidText(p->id()),
                                 p->name(),
                                 p->detail(),
                                 p->category() ? p->category()->name() : QStringLiteral("-"),
                                 rawText(p->stage()),
                                 day(p->completedAt()),
                                 p->closingNote(),
                                 p->sortIndex() ? QString::number(*p->sortIndex()) : QStringLiteral("-"),
                                 QString::number(p->isUnseen())}
                         .join(u'|');
        for (const ProjectTask* t : all<ProjectTask>()) {
            lines << QStringList{QStringLiteral("task"),
                                 uuidText(t->id()),
                                 t->project() ? t->project()->name() : QStringLiteral("-"),
                                 t->title(),
                                 t->note(),
                                 rawText(t->column()),
                                 QString::number(t->sortIndex()),
                                 rawText(t->priority()),
                                 t->nextKindRaw(),
                                 day(t->due()),
                                 QString::number(t->repeatsEvery().value_or(-1)),
                                 QString::number(t->isUnseen())}
                         .join(u'|');
            for (const PlannedDay* d : t->livePlannedDays())
                lines << QStringLiteral("planned|") + t->title() + u'|' + isoMillis(d->day()) + u'|' +
                             QString::number(d->index());
        }
        for (const TimeEntry* e : all<TimeEntry>()) {
            QStringList runs;
            for (const TimeSession* s : e->liveSessions())
                runs << isoMillis(s->start()) + u'-' + day(s->end());
            runs.sort();
            lines << QStringList{QStringLiteral("entry"),
                                 e->project() ? e->project()->name() : QStringLiteral("-"),
                                 e->projectName(),
                                 e->note(),
                                 e->taskID() ? uuidText(*e->taskID()) : QStringLiteral("-"),
                                 isoMillis(e->createdAt()),
                                 runs.join(u',')}
                         .join(u'|');
        }
        lines.sort();
        return lines;
    }

    // The running entry, if any.
    TimeEntry* running()
    {
        const TimeSession* session = keeper->runningSession();
        return session ? session->entry() : nullptr;
    }
};
