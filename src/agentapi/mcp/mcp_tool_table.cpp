/*
 * Keeps the tools offered to an agent in one constant table and uses it in two ways: to describe
 * the tools to an MCP client, and to turn one named call into an HTTP method, path and optional
 * body. A call is looked up by exact name, then POST tools carry their arguments in a JSON body
 * and GET tools in the path or query. Project references of GET tools go through a resolver
 * supplied by the caller. Nothing is sent from here, and the table stays as first built, so the
 * functions can be called in any order.
 */
#include "agentapi/mcp/mcp_tool_table.h"

#include <QUrl>

#include <initializer_list>
#include <vector>

namespace {

// One argument of a tool. The name is the key the client sends and also the key looked up by
// request(), so renaming one that request() reads means changing both places.
struct Property {
    const char* name;
    // Goes into the schema's "required" list and nowhere else. request() does not consult it, so a
    // call lacking the argument is still turned into a request.
    bool required;
    QJsonObject schema;
};

// One row of the table, filled by position: the order of these fields is the order of the values
// in each row. Neighbours of the same type, such as the two plain flags or the several strings,
// can be swapped without the compiler objecting. The strings are kept as bare pointers, so they
// must be literals or live as long.
struct Tool {
    const char* name;
    const char* title;
    // Sent to the client as a hint. request() chooses its route by the method instead, so the two
    // must agree: in the table the GET rows are true and the POST rows false.
    bool readOnly;
    // True on hand_to_agent and hand_in, false on the other rows.
    bool openWorld;
    std::optional<bool> destructive; // present on the tools that change anything
    // Whether repeating the call with the same arguments adds no further effect: true for
    // plan_task, false for create_task, which would add a second task. Absent on the GET rows.
    std::optional<bool> idempotent;
    // Compared with "POST" exactly in request(). Anything else takes the route without a body.
    const char* method;
    const char* path; // the fixed path, or the base of a path built from the arguments
    // Read as UTF-8, since several of these texts hold dashes outside ASCII. The name, method and
    // path are read as Latin-1 and have to stay ASCII.
    const char* description;
    std::vector<Property> properties;
};

// Builds the JSON Schema of one argument, leaving out whatever has nothing to say. For example
// "string", "" and {"top", "end"} give {"enum":["top","end"],"type":"string"}.
QJsonObject property(const char* type, const char* description, std::initializer_list<const char*> choices)
{
    QJsonObject schema{{QStringLiteral("type"), QLatin1String(type)}};
    // An empty "enum" would admit no value at all, so without choices the key is left out and any
    // value of the type fits.
    if (choices.size() > 0) {
        QJsonArray allowed;
        for (const char* choice : choices)
            allowed.append(QLatin1String(choice));
        schema.insert(QStringLiteral("enum"), allowed);
    }
    // Tests the first character, so "" means no description. The pointer itself must not be null.
    if (*description)
        schema.insert(QStringLiteral("description"), QString::fromUtf8(description));
    return schema;
}

// A bare string schema, for arguments that carry no description, such as a task's title.
QJsonObject plainString()
{
    return property("string", "", {});
}

// Admits fractions, so 7.5 minutes fits the schema. Arguments that must be whole, such as
// repeatsEvery, are declared "integer" in their own rows instead.
QJsonObject number()
{
    return property("number", "", {});
}

// The same schema serves both routes, but the value is treated differently: request() resolves it
// to an id for GET tools and leaves it as given in a POST body.
QJsonObject projectReference()
{
    return property("string", "Project id or exact name.", {});
}

// Unlike a project, a task is not looked up here. Its id or title travels as given, in the body or
// in read_attachment's query.
QJsonObject taskReference()
{
    return property("string", "The task's id from list_tasks, or its exact title.", {});
}

// The accepted forms stand in the description alone, so the schema itself lets any string through.
// Arguments where an empty string has a meaning, such as update_task's due, carry their own text
// instead.
QJsonObject day()
{
    return property("string", "YYYY-MM-DD, today or tomorrow.", {});
}

// The four choices are the values that travel to the app. The words in brackets only explain them
// to the agent.
QJsonObject column()
{
    return property("string", "todo (queued), doing (in progress), review (waiting on the person's review) or done.",
                    {"todo", "doing", "review", "done"});
}

// The default is described, not applied: when the argument is left out, request() adds nothing and
// the body goes without it.
QJsonObject position()
{
    return property("string", "Where in the list. The end when left out.", {"top", "end"});
}

// Built on the first call and constant from then on, so pointers into it, such as those find()
// returns, stay valid while the program runs. The order of the rows is the order in which tools()
// lists them. A new POST tool needs no more than a row unless its body has to be altered. A new
// GET tool that takes arguments also needs a branch in request(), or they are ignored.
const std::vector<Tool>& table()
{
    static const std::vector<Tool> tools{
        {"list_projects", "List projects", true, false, std::nullopt, std::nullopt, "GET", "/v1/projects",
         "List every project, with its stage, category and task counts. Call this first to find the project a task belongs on.",
         {}},
        {"list_categories", "List categories", true, false, std::nullopt, std::nullopt, "GET", "/v1/categories",
         "List the categories a project can belong to.",
         {}},
        {"list_tasks", "List a project's tasks", true, false, std::nullopt, std::nullopt, "GET", "/v1/projects/",
         "List the tasks on one project, with their ids, columns, priorities, due dates, the days they are planned for, and the files attached to them.",
         {{"project", true, projectReference()}}},
        {"read_attachment", "Read a task's attachment", true, false, std::nullopt, std::nullopt, "GET", "/v1/tasks/attachment",
         "Read a file attached to a task — a sketch, a spec, a screenshot. Text and PDFs come back as text, pictures and scanned pages as images; anything else by its path on this computer. list_tasks names each task's files.",
         {{"task", true, taskReference()},
          {"name", false, property("string", "The file's name, as list_tasks gives it. Optional when the task has one file.", {})}}},
        {"list_week", "List the week", true, false, std::nullopt, std::nullopt, "GET", "/v1/week",
         "What the person has planned for seven days, across every project: each task with its project and branch. Starts today unless given a day.",
         {{"from", false, property("string", "YYYY-MM-DD, today or tomorrow: the first of the seven days.", {})}}},
        {"list_upgrades", "List upgrades", true, false, std::nullopt, std::nullopt, "GET", "/v1/projects/",
         "What Tavrin knows about one project's dependencies: the packages behind, one npm command for the batch that is safe to take together, the ones to take separately, the blocked ones with why, and what the release notes across each jump said. Only for projects with a repository.",
         {{"project", true, projectReference()}}},
        {"timer_status", "Check the clock", true, false, std::nullopt, std::nullopt, "GET", "/v1/timer",
         "What the time clock is running on now, if anything, and how many minutes each project has had today.",
         {}},
        {"create_project", "Add a project", false, false, false, false, "POST", "/v1/projects",
         "Add a project. It is marked on the board until the person opens it.",
         {{"name", true, plainString()},
          {"category", false, property("string", "An existing category name. Optional.", {})},
          {"stage", false, property("string", "", {"idea", "planning", "building", "ongoing"})},
          {"detail", false, property("string", "What the project is, and what done looks like.", {})}}},
        {"create_task", "Add a task", false, false, false, false, "POST", "/v1/tasks",
         "Add a task to a project. It goes in To Do unless you give a column — give one when the person says where it goes (\"start it now\"). It is marked on the board until the person looks.",
         {{"project", true, projectReference()},
          {"title", true, plainString()},
          {"column", false, column()},
          {"kind", false, property("string", "What sort of move this is. Defaults to do.", {"do", "decide", "dated", "blocked"})},
          {"note", false, plainString()},
          {"priority", false, property("string", "", {"high", "medium", "low"})},
          {"due", false, day()},
          {"repeatsEvery", false, property("integer", "Days between repeats: 1 daily, 7 weekly, 30 monthly. Ticking it done makes the next one.", {})}}},
        {"update_task", "Edit a task", false, false, true, true, "POST", "/v1/tasks/update",
         "Change what a task says: its title, note, priority, kind, due date or repeat. Give only what changes. note replaces the whole note; addToNote adds a line to the end — use that to say you started, finished or found something. To move a task use move_task; to put it on a day, plan_task. The person sees the change, with an undo.",
         {{"task", true, taskReference()},
          {"title", false, plainString()},
          {"note", false, property("string", "The whole new note. Empty clears it.", {})},
          {"addToNote", false, property("string", "A line added to the end of the note.", {})},
          {"priority", false, property("string", "", {"high", "medium", "low"})},
          {"kind", false, property("string", "", {"do", "decide", "dated", "blocked"})},
          {"due", false, property("string", "YYYY-MM-DD, today or tomorrow. Empty clears it.", {})},
          {"repeatsEvery", false, property("integer", "Days between repeats; 0 stops it repeating.", {})}}},
        {"move_task", "Move a task", false, false, false, true, "POST", "/v1/tasks/move",
         "Move a task to another column, to another project, or up or down its column. Moving it to done finishes it, and a repeating task then makes its next one. The person sees the move, with an undo.",
         {{"task", true, taskReference()},
          {"column", false, column()},
          {"project", false, property("string", "Another project to move it to, by id or exact name. Its note, days and branch go with it.", {})},
          {"position", false, position()},
          {"before", false, property("string", "A task in the same column to put it above, by id.", {})}}},
        {"plan_task", "Plan a task on a day", false, false, false, true, "POST", "/v1/tasks/plan",
         "Put a task on a day of the person's week. It moves there from any other day it was on, unless keepOtherDays is true — for work done on two days. The task stays on its project's board as well.",
         {{"task", true, taskReference()},
          {"day", true, day()},
          {"keepOtherDays", false, property("boolean", "Leave it on the other days it is planned for too.", {})},
          {"position", false, position()},
          {"before", false, property("string", "A task on that day to put it above, by id.", {})}}},
        {"unplan_task", "Take a task off the week", false, false, false, true, "POST", "/v1/tasks/unplan",
         "Take a task off one day of the week, or off every day when no day is given. The task itself stays on its project.",
         {{"task", true, taskReference()},
          {"day", false, day()}}},
        {"start_timer", "Start the clock", false, false, false, false, "POST", "/v1/timer/start",
         "Start the time clock on a task, or on a project. Whatever was running stops first. A task's time goes to its project.",
         {{"task", false, taskReference()},
          {"project", false, projectReference()}}},
        {"stop_timer", "Stop the clock", false, false, false, true, "POST", "/v1/timer/stop",
         "Stop the time clock. Says what it was running on and how long it ran.",
         {}},
        {"log_time", "Log time", false, false, false, false, "POST", "/v1/time",
         "Log time after the fact, for work done while the clock wasn't running: minutes on a task or a project, on a day (today when left out), from a time of day if known.",
         {{"task", false, taskReference()},
          {"project", false, projectReference()},
          {"minutes", true, number()},
          {"day", false, day()},
          {"at", false, property("string", "When it began, HH:MM in 24 hours.", {})},
          {"note", false, plainString()}}},
        {"list_changes", "List open changes", true, false, std::nullopt, std::nullopt, "GET", "/v1/changes",
         "The open pull requests (merge requests on GitLab) on every project with a repository, or one project's, oldest first: each with its checks, whether it can merge, and whether the person still has to read it in Tavrin's gate. Reading and merging are the person's; this only reports.",
         {{"project", false, property("string", "Project id or exact name. Every project when left out.", {})}}},
        {"list_services", "List services", true, false, std::nullopt, std::nullopt, "GET", "/v1/services",
         "The services Tavrin's Stack watches — hosting, payments, APIs — with how each stands now and any open incident.",
         {}},
        {"list_time", "List the time log", true, false, std::nullopt, std::nullopt, "GET", "/v1/time",
         "The time log's entries for a day or a span of days, newest first, with their ids: project, task, when it began, minutes and note. Today when no day is given.",
         {{"from", false, property("string", "YYYY-MM-DD, today or yesterday: the first day.", {})},
          {"to", false, property("string", "YYYY-MM-DD: the last day. The same as from when left out.", {})}}},
        {"show_in_tavrin", "Show in Tavrin", false, false, false, true, "POST", "/v1/show",
         "Put something on the person's screen and bring Tavrin forward: a project, a task, an open change in the gate (its number, with its project), or a view — board, list, week, stack, packages, services or code. Use it when they ask to see something, not just to be told.",
         {{"project", false, projectReference()},
          {"task", false, taskReference()},
          {"change", false, property("integer", "An open change's number, on project.", {})},
          {"view", false, property("string", "", {"board", "list", "week", "stack", "packages", "services", "code"})}}},
        {"update_project", "Edit a project", false, false, true, true, "POST", "/v1/projects/update",
         "Change a project's name, what it is (detail), its category, or its stage on the board — idea, planning, building or ongoing. Giving a finished project a stage reopens it there. To finish one, use complete_project.",
         {{"project", true, projectReference()},
          {"name", false, plainString()},
          {"detail", false, property("string", "What the project is, and what done looks like. Replaces what is there.", {})},
          {"category", false, property("string", "An existing category's name. Empty takes it out of its category.", {})},
          {"stage", false, property("string", "", {"idea", "planning", "building", "ongoing"})}}},
        {"complete_project", "Finish a project", false, false, false, true, "POST", "/v1/projects/complete",
         "Finish a project: it leaves the board and stays in the list, with a closing note on how it went if you give one. On a finished project, sets the note.",
         {{"project", true, projectReference()},
          {"closingNote", false, property("string", "How it went, in a sentence or two.", {})}}},
        {"delete_task", "Delete a task", false, false, true, false, "POST", "/v1/tasks/delete",
         "Delete a task, with its note and planned days. Only when the person asks for it to go — to finish a task, move it to done instead. They can undo it from Tavrin's window.",
         {{"task", true, taskReference()}}},
        {"delete_project", "Delete a project", false, false, true, false, "POST", "/v1/projects/delete",
         "Delete a project and all its tasks. Only when the person asks for it to go — to finish one, use complete_project. A project backed by a repository is refused: that one is theirs to delete. They can undo it from Tavrin's window.",
         {{"project", true, projectReference()}}},
        {"update_time_entry", "Edit time", false, false, true, true, "POST", "/v1/time/update",
         "Correct an entry in the time log: how many minutes, the day or time it began, its note, or the project or task it is charged to. Entry ids are in list_time. A running entry's time can't be changed until the clock is stopped.",
         {{"entry", true, property("string", "The entry's id, from list_time.", {})},
          {"minutes", false, number()},
          {"day", false, day()},
          {"at", false, property("string", "When it began, HH:MM in 24 hours.", {})},
          {"note", false, plainString()},
          {"project", false, projectReference()},
          {"task", false, taskReference()}}},
        {"delete_time_entry", "Delete time", false, false, true, false, "POST", "/v1/time/delete",
         "Delete an entry from the time log, by its id from list_time. Only when the person asks.",
         {{"entry", true, property("string", "The entry's id, from list_time.", {})}}},
        {"hand_to_agent", "Hand a task to an agent", false, true, false, false, "POST", "/v1/tasks/handoff",
         "What Hand to Agent does on a task in Tavrin: gives the task a branch, moves it to in progress, and starts a coding agent on it in its own worktree in Tavrin's Code tab, which comes forward. Only for a task on a project with a repository. Cannot be undone from here; the person can stop the agent in Code.",
         {{"task", true, taskReference()}}},
        {"undo_last", "Undo", false, false, true, false, "POST", "/v1/undo",
         "Undo the last change you made in Tavrin — anything added, edited, moved, planned, finished or deleted, or the clock started, stopped, logged or corrected. Call it again to undo the one before. Use it when the person says no, put that back.",
         {}},
        {"hand_in", "Hand in for review", false, true, false, false, "POST", "/v1/handins",
         "When the task you were handed in Tavrin is done: hands it in for review, the way a developer marks a pull request ready. Commit everything first — it is refused while anything is uncommitted. Tavrin pushes your branch, marks its pull request ready with your summary as its description, moves the task to In Review, and tells the person. Don't move the task to done yourself: that happens when the person merges. Then stop and wait; if they want changes, their notes arrive in this conversation.",
         {{"branch", true, property("string", "The git branch you are working on.", {})},
          {"summary", false, property("string", "What you did and why, for the pull request's description. A few short paragraphs at most.", {})}}},
    };
    return tools;
}

// Compares letter case too, and returns null for a name not in the table. An empty name, which the
// bridge passes when the call has none, matches no row and so ends as an unknown tool.
const Tool* find(const QString& name)
{
    for (const Tool& tool : table()) {
        if (name == QLatin1String(tool.name))
            return &tool;
    }
    return nullptr;
}

// Returns the argument if it is a string, otherwise an empty one. Missing, null, numeric and empty
// values thus look alike, and the callers treat them all as not given by testing isEmpty().
QString nonEmptyString(const QJsonObject& arguments, const QString& key)
{
    const QJsonValue value = arguments.value(key);
    return value.isString() ? value.toString() : QString();
}

// "key=value" items of the keys given as non-empty strings, joined with "&".
// `keep` holds the characters beyond the unreserved ones that stay unencoded.
QString queryOf(const QJsonObject& arguments, std::initializer_list<const char*> keys, const QByteArray& keep)
{
    QStringList items;
    // The items follow the order of `keys`, not that of the arguments, and arguments outside
    // `keys` are dropped.
    for (const char* key : keys) {
        const QString value = nonEmptyString(arguments, QLatin1String(key));
        // The value is encoded from its UTF-8 bytes, so the result is plain ASCII and reading it
        // as Latin-1 loses nothing: a space becomes %20 and é becomes %C3%A9. A percent sign is
        // encoded too, as %25, so a value that already looks encoded arrives as it was written.
        if (!value.isEmpty())
            items += QLatin1String(key) + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value, keep));
    }
    // The question mark comes with the first item, so with none the caller's path stays as it was.
    // With two the result looks like "?task=12&name=a.txt".
    return items.isEmpty() ? QString() : u'?' + items.join(u'&');
}

// The characters a URL query may hold as they are, beside the unreserved ones.
const QByteArray queryCharacters = "!$&'()*+,/:;=?@";
// The same without those that would split a query item.
const QByteArray itemCharacters = "!$'()*,/:;?@";

} // namespace

namespace MCPToolTable {

// "required" is written even when it is empty, so a tool without arguments still gets a complete
// object schema: empty properties and an empty list.
QJsonObject objectSchema(const QJsonObject& properties, const QStringList& required)
{
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), properties},
            {QStringLiteral("required"), QJsonArray::fromStringList(required)}};
}

// Rebuilds the list from the table at each call, with the schema and the hints of each tool.
QJsonArray tools()
{
    QJsonArray list;
    for (const Tool& tool : table()) {
        QJsonObject properties;
        QStringList required;
        // Inside this loop `property` is the table's entry and hides the function of that name.
        // The properties end up sorted by key, as QJsonObject keeps them, while `required` keeps
        // the order of the row.
        for (const Property& property : tool.properties) {
            properties.insert(QLatin1String(property.name), property.schema);
            if (property.required)
                required += QLatin1String(property.name);
        }
        const QString title = QString::fromUtf8(tool.title);
        QJsonObject annotations{{QStringLiteral("title"), title},
                                {QStringLiteral("readOnlyHint"), tool.readOnly},
                                {QStringLiteral("openWorldHint"), tool.openWorld}};
        // This asks whether a value is present, not whether it is true, so a false hint is written
        // as well. That matters because MCP takes a missing destructiveHint on a tool that is not
        // read-only to mean true: without it create_task would count as destructive.
        if (tool.destructive)
            annotations.insert(QStringLiteral("destructiveHint"), *tool.destructive);
        if (tool.idempotent)
            annotations.insert(QStringLiteral("idempotentHint"), *tool.idempotent);
        // The title appears twice, on the tool itself and among its annotations, both from the one
        // field of the row.
        list.append(QJsonObject{{QStringLiteral("name"), QLatin1String(tool.name)},
                                {QStringLiteral("title"), title},
                                {QStringLiteral("description"), QString::fromUtf8(tool.description)},
                                {QStringLiteral("inputSchema"), objectSchema(properties, required)},
                                {QStringLiteral("annotations"), annotations}});
    }
    return list;
}

// Turns a tool call into the request to send, or an error when the name is unknown or the resolver
// fails. The resolver may itself ask the app for its projects, so building a GET request can block
// and can fail for reasons that have nothing to do with the arguments.
std::expected<ToolRequest, BridgeError> request(const QString& name, const QJsonObject& arguments,
                                                const ProjectResolver& projectID, const QString& checkout)
{
    const Tool* tool = find(name);
    if (!tool)
        return std::unexpected(BridgeError{BridgeError::invalidParams, QStringLiteral("Unknown tool ") + name});
    // Starts from the row's path, which is already whole for most tools. For list_tasks and
    // list_upgrades it ends in a slash and needs the project's id added below.
    ToolRequest request{QLatin1String(tool->method), QLatin1String(tool->path), std::nullopt};

    // POST tools pass their arguments on as they came, including keys the schema does not name,
    // apart from the three cases below. The resolver is not used on this route.
    if (request.method == QLatin1String("POST")) {
        QJsonObject body = arguments;
        // These two take no arguments, so whatever the client sent is dropped. The body becomes an
        // empty object rather than being absent.
        if (name == QLatin1String("stop_timer") || name == QLatin1String("undo_last")) {
            body = {};
        } else if (name == QLatin1String("update_task")) {
            // The new text goes out under newNote, and take() removes the old key, so
            // {"note":"x","task":"7"} becomes {"newNote":"x","task":"7"}. The test is for
            // presence, not content: an empty note, which clears the text, must be passed on as
            // well. Other tools with a note keep the key as it is.
            if (body.contains(QStringLiteral("note")))
                body.insert(QStringLiteral("newNote"), body.take(QStringLiteral("note")));
        } else if (name == QLatin1String("hand_in")) {
            // insert() replaces an existing value, so the caller's directory wins over a
            // "checkout" the client may have put among the arguments.
            body.insert(QStringLiteral("checkout"), checkout);
        }
        request.body = body;
        return request;
    }

    // From here on the request has no body. Tools without a branch below, such as list_projects
    // and timer_status, ignore their arguments and keep the row's path.
    const QString project = QStringLiteral("project");
    if (name == QLatin1String("list_tasks") || name == QLatin1String("list_upgrades")) {
        // The raw value is handed over, even when it is missing or not a string. Refusing it is
        // left to the resolver, whose error is returned unchanged.
        const auto id = projectID(arguments.value(project));
        if (!id)
            return std::unexpected(id.error());
        // With id 42 this gives "/v1/projects/42/tasks" or "/v1/projects/42/upgrades".
        request.path += *id + (name == QLatin1String("list_tasks") ? QStringLiteral("/tasks") : QStringLiteral("/upgrades"));
    } else if (name == QLatin1String("list_changes")) {
        // The project is optional here, so a missing, empty or non-string value skips the resolver
        // and leaves "/v1/changes", which covers all projects. A name that is given but cannot be
        // resolved is still an error, not a fall back to all of them.
        if (const QString reference = nonEmptyString(arguments, project); !reference.isEmpty()) {
            const auto id = projectID(reference);
            if (!id)
                return std::unexpected(id.error());
            request.path += QStringLiteral("?project=") + *id;
        }
    } else if (name == QLatin1String("list_week")) {
        // A from of "today" gives "/v1/week?from=today". Without one the path goes out bare and
        // the app picks the first day.
        request.path += queryOf(arguments, {"from"}, queryCharacters);
    } else if (name == QLatin1String("list_time")) {
        // Either day may be left out by itself: a lone to gives "/v1/time?to=today".
        request.path += queryOf(arguments, {"from", "to"}, queryCharacters);
    } else if (name == QLatin1String("read_attachment")) {
        // File names and task titles may hold the characters that separate query items, so this
        // stricter set encodes them: a name of "a&b=c.txt" is sent as "name=a%26b%3Dc.txt" and
        // remains one item.
        request.path += queryOf(arguments, {"task", "name"}, itemCharacters);
    }
    return request;
}

} // namespace MCPToolTable
