// Rows made from models and written into them (the model side of CloudRows).

#include "cloud/cloud_rows.h"

#include "model/category.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "model/task_file.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "model/week.h"
#include "platform/calendar.h"
#include "platform/date_template_formatter.h"

#include <algorithm>
#include <limits>

namespace {

// The parent's id a row carries: the one a row named before that parent
// arrived, else the linked parent's.
template <class Parent> std::optional<QUuid> parentIdOf(const Syncable& child, const Parent* parent)
{
    // The awaited id has to win: while it is set, the link may still point at the former parent,
    // and sending that one's id would undo the move in the account.
    if (child.awaitedParentID())
        return child.awaitedParentID();
    return parent ? std::optional(parent->id()) : std::nullopt;
}

// Links the parent a row names: none for no id; an id not known here yet is
// awaited, and the current link stays until that parent arrives.
template <class Child, class Parent>
void linkRowParent(Child& child, const std::optional<QUuid>& id, const QHash<QUuid, Parent*>& parents,
                   void (Child::*link)(Parent*))
{
    // No id in the row is a statement of its own, "has no parent", and so clears the link. It must
    // not be mixed up with an id that is merely unknown here.
    if (!id)
        return (child.*link)(nullptr);
    if (Parent* parent = parents.value(*id))
        return (child.*link)(parent);
    // From here on parentIdOf sends this id, so a push made before the parent arrives still names
    // the parent the row named.
    child.setAwaitedParentID(*id);
}

// The model keeps a plain int where a row has 64 bits.
int clampedToInt(qint64 value)
{
    // For example 3000000000 becomes 2147483647, where a bare conversion would wrap round to
    // -1294967296.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Joins the notes' own JSON into one array, so two notes a and b give [a,b]. An empty list gives
// none, not the text "[]".
std::optional<QByteArray> notesBytes(const QList<GateNote>& notes)
{
    if (notes.isEmpty())
        return std::nullopt;
    QList<QByteArray> each;
    for (const GateNote& note : notes)
        each.append(note.toJson());
    return '[' + each.join(',') + ']';
}

} // namespace

namespace CloudRows {

// The row types below follow this pair: `of` copies a model into a row for the given account,
// `apply` writes a row into a model. No `apply` sets the model's id or looks at user_id, so the
// caller must already have matched the row to its model.
CategoryRow CategoryRow::of(const Category& category, const UserID& user)
{
    return CategoryRow{.id = category.id(),
                       .user_id = user,
                       .name = category.name(),
                       .hue_index = category.hueIndex(),
                       .sort_index = category.sortIndex(),
                       .links_to_github = category.linksToGitHub(),
                       .updated_at = category.updatedAt()};
}

void CategoryRow::apply(Category& category) const
{
    category.setName(name);
    category.setHueIndex(clampedToInt(hue_index));
    category.setSortIndex(clampedToInt(sort_index));
    category.setLinksToGitHub(links_to_github);
    // The model takes the row's change time, not the time of applying, so a row made from it again
    // carries the same version.
    category.setUpdatedAt(updated_at);
}

ProjectRow ProjectRow::of(const Project& project, const UserID& user)
{
    return ProjectRow{.id = project.id(),
                      .user_id = user,
                      .category_id = parentIdOf(project, project.category()),
                      .name = project.name(),
                      .stage = rawText(project.stage()),
                      .detail = project.detail(),
                      .closing_note = project.closingNote(),
                      .is_unseen = project.isUnseen(),
                      .created_at = project.createdAt(),
                      .completed_at = project.completedAt(),
                      .updated_at = project.updatedAt(),
                      .files_upgrades = project.filesUpgrades(),
                      .source = project.source(),
                      .sort_index = project.sortIndex()};
}

// The map holds the categories known here by id. A category missing from it does not fail the row:
// the other fields are applied and the id is awaited.
void ProjectRow::apply(Project& project, const QHash<QUuid, Category*>& categories) const
{
    project.setName(name);
    // A stage text this build cannot read becomes idea, so the rest of the row still lands.
    project.setStage(fromRawText<Stage>(stage).value_or(Stage::idea));
    project.setDetail(detail);
    project.setClosingNote(closing_note);
    project.setIsUnseen(is_unseen);
    project.setCreatedAt(created_at);
    project.setCompletedAt(completed_at);
    project.setUpdatedAt(updated_at);
    // A row may come without this value, which then counts as off; rows made by `of` carry the
    // project's own.
    project.setFilesUpgrades(files_upgrades.value_or(false));
    project.setSource(source);
    project.setSortIndex(sort_index);
    linkRowParent(project, category_id, categories, &Project::setCategory);
}

TaskRow TaskRow::of(const ProjectTask& task, const UserID& user)
{
    // The planned_for and planned_index fields go out empty, and `apply` does not read them: a
    // task's days travel as PlannedDayRow, one row with its own id for a planned day.
    return TaskRow{.id = task.id(),
                   .user_id = user,
                   .project_id = parentIdOf(task, task.project()),
                   .title = task.title(),
                   .note = task.note(),
                   .board_column = rawText(task.column()),
                   .priority = rawText(task.priority()),
                   .next_kind = rawText(task.nextKind()),
                   .sort_index = task.sortIndex(),
                   .is_unseen = task.isUnseen(),
                   .issue_ref = task.issueRef(),
                   .branch_name = task.branchName(),
                   .upgrade_key = task.upgradeKey(),
                   .source = task.source(),
                   .repeats_every = task.repeatsEvery(),
                   .due = task.due(),
                   .planned_for = std::nullopt,
                   .planned_index = std::nullopt,
                   .created_at = task.createdAt(),
                   .updated_at = task.updatedAt()};
}

void TaskRow::apply(ProjectTask& task, const QHash<QUuid, Project*>& projects) const
{
    task.setTitle(title);
    task.setNote(note);
    task.setColumn(fromRawText<TaskColumn>(board_column).value_or(TaskColumn::todo));
    task.setPriority(fromRawText<Priority>(priority).value_or(Priority::medium));
    // A row without next_kind is looked up as an empty text, so absent and unknown kinds share one
    // fallback.
    task.setNextKind(fromRawText<NextKind>(next_kind.value_or(QString())).value_or(NextKind::doIt));
    task.setSortIndex(sort_index);
    task.setIsUnseen(is_unseen);
    task.setIssueRef(issue_ref);
    task.setBranchName(branch_name);
    task.setUpgradeKey(upgrade_key);
    task.setSource(source);
    // Only a number that is there gets clamped; none stays none and does not turn into 0.
    task.setRepeatsEvery(repeats_every ? std::optional(clampedToInt(*repeats_every)) : std::nullopt);
    task.setDue(due);
    task.setCreatedAt(created_at);
    task.setUpdatedAt(updated_at);
    linkRowParent(task, project_id, projects, &ProjectTask::setProject);
}

RemoteRow RemoteRow::of(const RemoteSource& remote, const UserID& user)
{
    return RemoteRow{.id = remote.id(),
                     .user_id = user,
                     .project_id = parentIdOf(remote, remote.project()),
                     .owner = remote.owner(),
                     .repo = remote.repo(),
                     .node_id = remote.nodeID(),
                     .provider = remote.providerRaw(),
                     .imported_issue_ids = remote.importedIssueIDs(),
                     .review_checklist = remote.reviewChecklist(),
                     .cached_default_branch = remote.cachedDefaultBranch(),
                     .updated_at = remote.updatedAt()};
}

void RemoteRow::apply(RemoteSource& remote, const QHash<QUuid, Project*>& projects) const
{
    remote.setOwner(owner);
    remote.setRepo(repo);
    remote.setNodeID(node_id);
    // The provider stays raw text in both directions, with no look-up and no fallback. Unlike a
    // task's column, a value unknown here is handed on as it came.
    remote.setProviderRaw(provider);
    remote.setImportedIssueIDs(imported_issue_ids);
    remote.setReviewChecklist(review_checklist);
    remote.setCachedDefaultBranch(cached_default_branch);
    remote.setUpdatedAt(updated_at);
    linkRowParent(remote, project_id, projects, &RemoteSource::setProject);
}

ReviewRow ReviewRow::of(const ReviewRecord& review, const UserID& user)
{
    return ReviewRow{.id = review.id(),
                     .user_id = user,
                     .project_id = parentIdOf(review, review.project()),
                     .pull_request_node_id = review.pullRequestNodeID(),
                     .head_ref_oid = review.headRefOid(),
                     .read_file_ids = review.readFileIDs(),
                     .ticked_items = review.tickedItems(),
                     .carried_from_oid = review.carriedFromOid(),
                     .completed_at = review.completedAt(),
                     .updated_at = review.updatedAt(),
                     .notes = review.notes()};
}

void ReviewRow::apply(ReviewRecord& review, const QHash<QUuid, Project*>& projects) const
{
    review.setPullRequestNodeID(pull_request_node_id);
    review.setHeadRefOid(head_ref_oid);
    review.setReadFileIDs(read_file_ids);
    review.setTickedItems(ticked_items);
    review.setCarriedFromOid(carried_from_oid);
    review.setCompletedAt(completed_at);
    review.setUpdatedAt(updated_at);
    // Three cases differ here. A row without notes leaves the review's notes alone, a row with an
    // empty list clears them, because notesBytes gives none for it, and a row with notes replaces
    // them all.
    if (notes)
        review.setNotesData(notesBytes(*notes));
    linkRowParent(review, project_id, projects, &ReviewRecord::setProject);
}

PlannedDayRow PlannedDayRow::of(const PlannedDay& planned, const UserID& user)
{
    // The day goes out as a key text and not as a moment. `apply` and `makeModel` read it with the
    // same formatter, so a change of its format has to suit rows already in the account.
    return PlannedDayRow{.id = planned.id(),
                         .user_id = user,
                         .task_id = parentIdOf(planned, planned.task()),
                         .day = Week::dayKeyFormatter().format(planned.day()),
                         .position = planned.index(),
                         .updated_at = planned.updatedAt()};
}

namespace {

// `PlannedDayRow::apply` with the row's day key read already.
void applyPlannedDay(const PlannedDayRow& row, PlannedDay& planned, const std::optional<QDateTime>& start,
                     const QHash<QUuid, ProjectTask*>& tasks)
{
    // An unreadable day key leaves the day as it was, while position, change time and task are
    // still taken from the row.
    if (start)
        planned.setDay(*start);
    planned.setIndex(row.position);
    planned.setUpdatedAt(row.updated_at);
    linkRowParent(planned, row.task_id, tasks, &PlannedDay::setTask);
}

} // namespace

void PlannedDayRow::apply(PlannedDay& planned, const QHash<QUuid, ProjectTask*>& tasks) const
{
    applyPlannedDay(*this, planned, Week::dayKeyFormatter().parse(day), tasks);
}

// Makes the model for a row that has none here yet. The key is parsed once and the result used
// twice: for the constructor, which needs a day, and for the shared apply step.
std::shared_ptr<PlannedDay> PlannedDayRow::makeModel(const QHash<QUuid, ProjectTask*>& tasks,
                                                     const Calendar& calendar) const
{
    const std::optional<QDateTime> start = Week::dayKeyFormatter().parse(day);
    // With an unreadable key the current time stands in, and it stays, since applyPlannedDay sets
    // no day without a start.
    auto planned = ModelObject::make<PlannedDay>(start.value_or(QDateTime::currentDateTimeUtc()), calendar, position);
    // The id must be set here because applying a row never does. Without it the new object would
    // not carry the row's id, and a later look-up by that id would miss it.
    planned->setId(id);
    applyPlannedDay(*this, *planned, start, tasks);
    return planned;
}

TimeEntryRow TimeEntryRow::of(const TimeEntry& entry, const UserID& user)
{
    return TimeEntryRow{.id = entry.id(),
                        .user_id = user,
                        .project_id = parentIdOf(entry, entry.project()),
                        // The name as of the entry's own last change: sent
                        // again unchanged, the row carries what the account
                        // holds, not this computer's copy of the project.
                        .project_name = entry.projectName(),
                        .note = entry.note(),
                        .created_at = entry.createdAt(),
                        .updated_at = entry.updatedAt(),
                        .task_id = entry.taskID()};
}

void TimeEntryRow::apply(TimeEntry& entry, const QHash<QUuid, Project*>& projects) const
{
    entry.setProjectName(project_name);
    entry.setNote(note);
    entry.setCreatedAt(created_at);
    entry.setUpdatedAt(updated_at);
    // The task is kept as a bare id, not as a link, so nothing is looked up or awaited for it, and
    // the entry can name a task that is not here. Only the project goes through linkRowParent.
    entry.setTaskID(task_id);
    linkRowParent(entry, project_id, projects, &TimeEntry::setProject);
}

TimeSessionRow TimeSessionRow::of(const TimeSession& session, const UserID& user)
{
    return TimeSessionRow{.id = session.id(),
                          .user_id = user,
                          .entry_id = parentIdOf(session, session.entry()),
                          .started_at = session.start(),
                          .ended_at = session.end(),
                          .updated_at = session.updatedAt()};
}

// The parent is a time entry, not a project, so the map must hold entries. If a session is applied
// before its entry is in the map, the session awaits that entry's id.
void TimeSessionRow::apply(TimeSession& session, const QHash<QUuid, TimeEntry*>& entries) const
{
    session.setStart(started_at);
    session.setEnd(ended_at);
    session.setUpdatedAt(updated_at);
    linkRowParent(session, entry_id, entries, &TimeSession::setEntry);
}

TaskFileRow TaskFileRow::of(const TaskFile& file, const UserID& user)
{
    // Here task_id comes straight from the file and not through parentIdOf: a file holds its
    // task's id, so there is no link that could lag behind an awaited parent.
    return TaskFileRow{.id = file.id(),
                       .user_id = user,
                       .task_id = file.taskID(),
                       .name = file.name(),
                       .bytes = file.bytes(),
                       .sha256 = file.sha256(),
                       .created_at = file.createdAt(),
                       .updated_at = file.updatedAt()};
}

// Takes no map of parents, since the task's id is stored as it stands. Files can therefore be
// applied before or after their tasks.
void TaskFileRow::apply(TaskFile& file) const
{
    file.setTaskID(task_id);
    file.setName(name);
    file.setBytes(bytes);
    file.setSha256(sha256);
    file.setCreatedAt(created_at);
    file.setUpdatedAt(updated_at);
}

} // namespace CloudRows
