#pragma once

#include "agentapi/http_request.h"
#include "agentapi/http_response.h"
#include "model/project_rollup.h"
#include "model/stage.h"
#include "model/task_column.h"
#include "model/task_placement.h"
#include "platform/calendar.h"
#include "platform/store/store_error.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class AgentChanges;
class AgentWindow;
class Category;
class ModelContext;
class Project;
class ProjectListCache;
class ProjectTask;
class TimeKeeper;
class WriteLimiter;

// The local agent API as one request sees it: the bench it works on and the
// services around it, made fresh for every request. `handle` picks the route
// by method and path under "/v1", applies the write limit and calls the
// route's handler; every refusal is a reply, nothing is thrown.
//
// Everything here runs on the interface thread, one request at a time.
class AgentAPI {
public:
    // Reply and request records; each is defined in its own header.
    struct ProjectDTO;
    struct CategoryDTO;
    struct TaskDTO;
    struct AttachmentDTO;
    struct DayDTO;
    struct ChangeDTO;
    struct ServiceDTO;
    struct ServicesDTO;
    struct AttachmentReadDTO;
    struct UpgradesDTO;
    struct UpgradeDTO;
    struct NewProject;
    struct NewTask;
    struct TaskUpdate;
    struct TimeLog;

    // Where a task goes among the others of a column or a day.
    using Placement = TaskPlacement;

    // A lookup's result: what was asked for, or the refusal to send as it is.
    template <class T> using Found = std::expected<T, HTTPResponse>;

    // A project named by a request, with the task when a task named it.
    struct Target {
        Project* project = nullptr;
        ProjectTask* task = nullptr;
    };

    // What the router hands a route besides the API itself.
    struct Call {
        const HTTPRequest& request;
        QString client;
        QString id; // the path's {id} segment, for the routes that have one
    };

    ModelContext* context = nullptr;
    WriteLimiter* limiter = nullptr;
    TimeKeeper* clock = nullptr;
    AgentChanges* changes = nullptr;
    // The moment and the user's calendar the request is handled in.
    QDateTime now = QDateTime::currentDateTimeUtc();
    Calendar calendar = Calendar::current();
    // The package counts of the stack, by repository key, for the project records.
    std::function<QHash<QString, ProjectRollup>()> rollups;
    // The kept project list; without one, every request builds it afresh.
    ProjectListCache* projectList = nullptr;
    // The window state the server was made with, optional.
    AgentWindow* appState = nullptr;
    // The state of the bench window to show things in, brought to the front
    // (a new window when none is open); optional.
    std::function<std::unique_ptr<AgentWindow>()> window;
    // Takes an agent's finished work back for review; without it the route
    // answers that hand-ins are not taken here.
    std::function<HTTPResponse(const Call& call)> handIn;

    HTTPResponse handle(const HTTPRequest& request);

    // What the loopback server runs for each accepted request: the API over
    // these services, with one write limiter and one kept project list for as
    // long as the handler lives, the current moment and the user's current
    // calendar.
    static std::function<HTTPResponse(const HTTPRequest&)> requestHandler(AgentAPI services);

    // ---- Shared services of the handlers

    // The caller's name from "x-tavrin-client": 1 to 60 characters, "agent"
    // when the header is missing or blank.
    static QString client(const HTTPRequest& request);
    // The 413 reply for the first text over 16384 UTF-8 bytes, if any.
    static std::optional<HTTPResponse> oversizedText(std::initializer_list<std::optional<QString>> texts);
    static const HTTPResponse& noClock();
    // The window a request acts on: the provider's when there is one, else
    // `appState`; none with neither. `lent` keeps the provider's for the request.
    AgentWindow* chooseWindow(std::unique_ptr<AgentWindow>& lent) const;
    static const HTTPResponse& badColumn();

    // ---- Lookups and values

    static Found<ProjectTask*> findTask(const std::optional<QString>& text, const ModelContext& context);
    // The task a body names under "task"; a body without one gets the 400
    // "Expected a JSON object with a task.".
    static Found<ProjectTask*> bodyTask(const QByteArray& body, const ModelContext& context);
    static Project* projectByID(const QString& text, const ModelContext& context);
    static Project* projectByName(const QString& text, const ModelContext& context);
    static Found<Project*> findProject(const QString& text, const ModelContext& context);
    static Found<Target> findTarget(const std::optional<QString>& project, const std::optional<QString>& task,
                                    const ModelContext& context);
    static Category* categoryByName(const QString& text, const ModelContext& context);
    static Found<Placement> placement(const std::optional<QString>& position, const std::optional<QString>& before,
                                      const std::optional<QList<ProjectTask*>>& day, const ModelContext& context);

    // Why a text names no day.
    enum class DayError {
        notADay,         // not a day word and not three numbers joined by "-"
        outsideCalendar, // three numbers that name no day of the calendar, such as 2025-02-30
    };
    // The start of the day that "YYYY-MM-DD" names in the calendar.
    static std::expected<QDateTime, DayError> readDay(const QString& text, const Calendar& calendar);
    // "today", "tomorrow", "yesterday" (blanks and case ignored) or a readDay date.
    static std::expected<QDateTime, DayError> readDayWord(const QString& text, const QDateTime& now,
                                                          const Calendar& calendar);
    // The day as "%04d-%02d-%02d" in the calendar.
    static QString dayText(const QDateTime& date, const Calendar& calendar);
    static QString stageLabel(Stage stage);
    // "To do" for backlog and todo, "In progress", "In review", "Done".
    static QString columnLabel(TaskColumn column);
    // The app link of a project or a task.
    static QString projectLink(const Project& project);
    static QString taskLink(const ProjectTask& task);

    // ---- Routes

    QList<ProjectDTO> listProjects() const;
    QList<CategoryDTO> listCategories() const;
    QList<TaskDTO> projectTasks(const Project& project) const;
    QList<DayDTO> week(const QDateTime& from) const;
    HTTPResponse createProject(const QByteArray& body, const QString& client);
    HTTPResponse createTask(const QByteArray& body, const QString& client);
    HTTPResponse undo(const QString& client);

    // Saves what a write left pending: the pre-save stamp, the save, the store
    // health. When the store refuses, the write is rolled back, so the bench
    // shows only what a restart would find, and the 503 reply says why; the
    // route then records nothing.
    std::expected<void, HTTPResponse> saveWrite() const;
    static HTTPResponse notSaved(const StoreError& error);
};
