#include "model/project.h"

#include "model/category.h"
#include "model/project_task.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "model/time_entry.h"
#include "platform/reference_date.h"
#include "platform/store/model_context.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

Project::Project(QString name, Category* category, Stage stage, QString detail, QDateTime createdAt,
                 std::optional<QDateTime> completedAt, QString closingNote)
    : m_name(std::move(name)), m_stageRaw(rawText(stage)), m_detail(std::move(detail)), m_createdAt(std::move(createdAt)),
      m_completedAt(std::move(completedAt)), m_closingNote(std::move(closingNote))
{
    if (category)
        setCategory(category);
}

void Project::setCategory(Category* category)
{
    setAwaitedParentID(std::nullopt);
    relate(*this, &Project::m_category, category, &Category::m_projects);
}

Stage Project::stage() const
{
    return fromRawText<Stage>(m_stageRaw).value_or(Stage::idea);
}

void Project::setStage(Stage stage)
{
    assign(m_stageRaw, rawText(stage));
}

void Project::setTasks(QList<ProjectTask*> tasks)
{
    relateMany(*this, &Project::m_tasks, &ProjectTask::m_project, std::move(tasks));
}

void Project::setRemote(RemoteSource* remote)
{
    if (remote)
        remote->setProject(this);
    else if (RemoteSource* current = this->remote())
        current->setProject(nullptr);
}

void Project::setPullRequests(QList<PullRequestCache*> requests)
{
    relateMany(*this, &Project::m_pullRequests, &PullRequestCache::m_project, std::move(requests));
}

QList<ProjectTask*> Project::liveTasks() const
{
    return live(tasks());
}
QList<PullRequestCache*> Project::livePullRequests() const
{
    return live(pullRequests());
}
QList<ReviewRecord*> Project::liveReviews() const
{
    return live(reviews());
}
QList<TimeEntry*> Project::liveTimeEntries() const
{
    return live(timeEntries());
}

namespace {

// Board order within a column: sort index, then creation time.
bool boardLess(const ProjectTask* a, const ProjectTask* b)
{
    if (a->sortIndex() != b->sortIndex())
        return a->sortIndex() < b->sortIndex();
    return a->createdAt() < b->createdAt();
}

} // namespace

const QList<StoreRequest::Sort>& Project::boardOrder()
{
    static const QList<StoreRequest::Sort> order = {{.column = QStringLiteral("sortIndex")},
                                                    {.column = QStringLiteral("createdAt")}};
    return order;
}

QList<ProjectTask*> Project::tasksInColumn(TaskColumn column) const
{
    QList<ProjectTask*> out;
    for (ProjectTask* task : loaded(m_tasks))
        if (!task->isDeleted() && task->column() == column)
            out.append(task);
    std::stable_sort(out.begin(), out.end(), boardLess);
    return out;
}

ProjectTask* Project::firstInColumn(TaskColumn column) const
{
    const QList<ProjectTask*> first = liveTasks(StoreRequest{
        .predicate = StorePredicate::equal(QStringLiteral("column"), rawText(column)), .sort = boardOrder(), .limit = 1});
    return first.isEmpty() ? nullptr : first.first();
}

QList<ProjectTask*> Project::liveTasks(StoreRequest request) const
{
    if (const ModelContext* context = modelContext(); context && !isLoaded(&m_tasks)) {
        StoreRequest mine = request;
        const StorePredicate ours = StorePredicate::equal(QStringLiteral("project"), this);
        mine.predicate = request.predicate ? ours && *request.predicate : ours;
        if (auto fetched = context->fetch<ProjectTask>(mine))
            return *fetched;
    }
    QList<ModelObject*> matching;
    for (ProjectTask* task : liveTasks())
        if (request.matches(*task))
            matching.append(task);
    request.order(matching);
    if (request.limit && matching.size() > *request.limit)
        matching.resize(*request.limit);
    QList<ProjectTask*> out;
    out.reserve(matching.size());
    for (ModelObject* object : matching)
        out.append(static_cast<ProjectTask*>(object));
    return out;
}

double Project::nextSortIndex(TaskColumn column) const
{
    const QList<ProjectTask*> tasks = tasksInColumn(column);
    return tasks.isEmpty() ? 1.0 : tasks.last()->sortIndex() + 1.0;
}

int Project::doneTaskCount() const
{
    const QList<ProjectTask*> tasks = liveTasks();
    return int(std::ranges::count_if(tasks, [](const ProjectTask* t) { return t->column() == TaskColumn::done; }));
}

void Project::finish(const QDateTime& date, const QString& closingNote)
{
    setStage(Stage::done);
    setCompletedAt(date);
    setClosingNote(closingNote);
}

void Project::reopen(Stage stage)
{
    setStage(stage);
    setCompletedAt(std::nullopt);
    setClosingNote(QString());
}

double Project::boardKey() const
{
    return m_sortIndex.value_or(ReferenceDate::seconds(m_createdAt));
}

void Project::markSeen()
{
    // Always a write, even when already seen, so observers hear of it.
    m_isUnseen = false;
    noteChanged();
    for (ProjectTask* task : tasks())
        if (task->isUnseen())
            task->setIsUnseen(false);
}

QString Project::categoryName() const
{
    if (!m_category)
        return QString();
    // The Unicode default case mapping, the same in every locale.
    const QString name = m_category->name();
    icu::UnicodeString text(reinterpret_cast<const UChar*>(name.utf16()), int32_t(name.size()));
    text.toUpper(icu::Locale::getRoot());
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

bool Project::linksToGitHub() const
{
    return m_category && m_category->linksToGitHub();
}

QList<ProjectTask*> Project::unseenAgentTasks() const
{
    QList<ProjectTask*> out;
    for (ProjectTask* task : liveTasks())
        if (task->isUnseen() && task->source())
            out.append(task);
    return out;
}

std::optional<QString> Project::issueRefForBranch(const QString& branchName) const
{
    for (ProjectTask* task : liveTasks())
        if (task->branchName() == branchName)
            return task->issueRef();
    return std::nullopt;
}

void Project::disconnectRemote(ModelContext& context)
{
    for (PullRequestCache* request : pullRequests())
        context.remove(request);
    setPullRequests({});
    if (RemoteSource* remote = this->remote()) {
        context.remove(remote);
        setRemote(nullptr);
    }
}

const EntityDescription& Project::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("Project"), [] { return ModelObject::make<Project>(LoadingTag{}); },
        {updatedAtAttribute(), idAttribute(), awaitedParentAttribute(), attribute("name", &Project::m_name),
         attribute("stage", &Project::m_stageRaw), attribute("detail", &Project::m_detail),
         attribute("createdAt", &Project::m_createdAt), attribute("completedAt", &Project::m_completedAt),
         attribute("isUnseen", &Project::m_isUnseen), attribute("source", &Project::m_source),
         attribute("sortIndex", &Project::m_sortIndex), attribute("closingNote", &Project::m_closingNote),
         attribute("filesUpgrades", &Project::m_filesUpgrades)},
        {toOne("category", &Project::m_category, "Category", "projects")},
        {toMany("tasks", &Project::m_tasks, "ProjectTask", "project", DeleteRule::cascade),
         toOneInverse("remote", &Project::m_remote, "RemoteSource", "project", DeleteRule::cascade),
         toMany("pullRequests", &Project::m_pullRequests, "PullRequestCache", "project", DeleteRule::cascade),
         toMany("reviews", &Project::m_reviews, "ReviewRecord", "project", DeleteRule::cascade),
         toMany("timeEntries", &Project::m_timeEntries, "TimeEntry", "project", DeleteRule::nullify)});
    return description;
}
