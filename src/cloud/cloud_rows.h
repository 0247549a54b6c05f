#pragma once

#include "account/read_failure.h"
#include "model/gate_note.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QUuid>

#include <array>
#include <expected>
#include <memory>
#include <optional>

class Calendar;
class Category;
class PlannedDay;
class Project;
class ProjectTask;
class RemoteSource;
class ReviewRecord;
class TaskFile;
class TimeEntry;
class TimeSession;

// The rows of the synced tables, as the account's row tables and the bench
// file carry them: keys spelled as the columns are, ids as upper-case UUID
// text, dates as UTC internet date-times to the millisecond. Reading is strict
// (JsonFields): a required column must be there and not null, an optional one
// may be missing or null, a present value must have its type, and columns a
// row does not list are ignored. A row that breaks these rules is refused
// whole, never half read.
//
// Making a row from a model takes the account the row is for (none in the
// bench file). Writing a row into a model changes every synced field and
// links the parent from the map of known parents; a parent the map does not
// hold yet is remembered by id on the model (`awaitedParentID`), which keeps
// its current link until the parent arrives, so a row that comes before its
// parent never loses the link.
namespace CloudRows {

using UserID = std::optional<QUuid>;

struct CategoryRow {
    static constexpr auto table = "categories";
    QUuid id;
    UserID user_id;
    QString name;
    qint64 hue_index = 0;
    qint64 sort_index = 0;
    bool links_to_github = false;
    QDateTime updated_at;

    static CategoryRow of(const Category& category, const UserID& user);
    void apply(Category& category) const;
    QJsonObject toJson() const;
    static std::expected<CategoryRow, ReadFailure> read(const QJsonValue& value, const QStringList& path);
    friend bool operator==(const CategoryRow&, const CategoryRow&) = default;
};

struct ProjectRow {
    static constexpr auto table = "projects";
    // The optional columns a change can clear.
    static constexpr std::array clearable{"category_id", "completed_at", "files_upgrades", "source", "sort_index"};
    QUuid id;
    UserID user_id;
    std::optional<QUuid> category_id;
    QString name;
    QString stage;
    QString detail;
    QString closing_note;
    bool is_unseen = false;
    QDateTime created_at;
    std::optional<QDateTime> completed_at;
    QDateTime updated_at;
    std::optional<bool> files_upgrades;
    std::optional<QString> source;
    std::optional<double> sort_index;

    static ProjectRow of(const Project& project, const UserID& user);
    void apply(Project& project, const QHash<QUuid, Category*>& categories) const;
    QJsonObject toJson() const;
    static std::expected<ProjectRow, ReadFailure> read(const QJsonValue& value, const QStringList& path);
    friend bool operator==(const ProjectRow&, const ProjectRow&) = default;
};

struct TaskRow {
    static constexpr auto table = "tasks";
    // The optional columns a change can clear.
    static constexpr std::array clearable{"project_id", "next_kind", "issue_ref", "branch_name", "upgrade_key", "source", "repeats_every", "due", "planned_for", "planned_index"};
    QUuid id;
    UserID user_id;
    std::optional<QUuid> project_id;
    QString title;
    QString note;
    QString board_column;
    QString priority;
    std::optional<QString> next_kind;
    double sort_index = 0;
    bool is_unseen = false;
    std::optional<QString> issue_ref;
    std::optional<QString> branch_name;
    std::optional<QString> upgrade_key;
    std::optional<QString> source;
    std::optional<qint64> repeats_every;
    std::optional<QDateTime> due;
    // Planned days travel in their own table: rows made here leave these
    // out, and writing a row ignores them.
    std::optional<QString> planned_for;
    std::optional<double> planned_index;
    QDateTime created_at;
    QDateTime updated_at;

    static TaskRow of(const ProjectTask& task, const UserID& user);
    void apply(ProjectTask& task, const QHash<QUuid, Project*>& projects) const;
    QJsonObject toJson() const;
    static std::expected<TaskRow, ReadFailure> read(const QJsonValue& value, const QStringList& path);
    friend bool operator==(const TaskRow&, const TaskRow&) = default;
};

struct RemoteRow {
    static constexpr auto table = "remotes";
    // The optional columns a change can clear.
    static constexpr std::array clearable{"project_id"};
    QUuid id;
    UserID user_id;
    std::optional<QUuid> project_id;
    QString owner;
    QString repo;
    QString node_id;
    QString provider;
    QStringList imported_issue_ids;
    QStringList review_checklist;
    QString cached_default_branch;
    QDateTime updated_at;

    static RemoteRow of(const RemoteSource& remote, const UserID& user);
    void apply(RemoteSource& remote, const QHash<QUuid, Project*>& projects) const;
    QJsonObject toJson() const;
    static std::expected<RemoteRow, ReadFailure> read(const QJsonValue& value, const QStringList& path);
    friend bool operator==(const RemoteRow&, const RemoteRow&) = default;
};

struct ReviewRow {
    static constexpr auto table = "reviews";
    // The optional columns a change can clear.
    static constexpr std::array clearable{"project_id", "carried_from_oid", "completed_at"};
    QUuid id;
    UserID user_id;
    std::optional<QUuid> project_id;
    QString pull_request_node_id;
    QString head_ref_oid;
    QStringList read_file_ids;
    QStringList ticked_items;
    std::optional<QString> carried_from_oid;
    std::optional<QDateTime> completed_at;
    QDateTime updated_at;
    // None leaves a model's notes as they are; an empty list clears them.
    std::optional<QList<GateNote>> notes;

    static ReviewRow of(const ReviewRecord& review, const UserID& user);
    void apply(ReviewRecord& review, const QHash<QUuid, Project*>& projects) const;
    QJsonObject toJson() const;
    static std::expected<ReviewRow, ReadFailure> read(const QJsonValue& value, const QStringList& path);
    friend bool operator==(const ReviewRow&, const ReviewRow&) = default;
};

struct PlannedDayRow {
    static constexpr auto table = "planned_days";
    // The optional columns a change can clear.
    static constexpr std::array clearable{"task_id"};
    QUuid id;
    UserID user_id;
    std::optional<QUuid> task_id;
    // The day key (Week::dayKeyFormatter) in this computer's time zone.
    QString day;
    double position = 0;
    QDateTime updated_at;

    static PlannedDayRow of(const PlannedDay& planned, const UserID& user);
    // A day that is no day key leaves the model's day as it is.
    void apply(PlannedDay& planned, const QHash<QUuid, ProjectTask*>& tasks) const;
    // A new planned day with the row's id, not inserted anywhere, starting
    // at the start of its day in `calendar` (this computer's, which a caller
    // making many takes once); a day that is no day key gives the start of
    // today.
    std::shared_ptr<PlannedDay> makeModel(const QHash<QUuid, ProjectTask*>& tasks, const Calendar& calendar) const;
    QJsonObject toJson() const;
    static std::expected<PlannedDayRow, ReadFailure> read(const QJsonValue& value, const QStringList& path);
    friend bool operator==(const PlannedDayRow&, const PlannedDayRow&) = default;
};

struct TimeEntryRow {
    static constexpr auto table = "time_entries";
    // The optional columns a change can clear.
    static constexpr std::array clearable{"project_id", "task_id"};
    QUuid id;
    UserID user_id;
    std::optional<QUuid> project_id;
    QString project_name;
    QString note;
    QDateTime created_at;
    QDateTime updated_at;
    // A plain id: no task is looked up for it.
    std::optional<QUuid> task_id;

    static TimeEntryRow of(const TimeEntry& entry, const UserID& user);
    void apply(TimeEntry& entry, const QHash<QUuid, Project*>& projects) const;
    QJsonObject toJson() const;
    static std::expected<TimeEntryRow, ReadFailure> read(const QJsonValue& value, const QStringList& path);
    friend bool operator==(const TimeEntryRow&, const TimeEntryRow&) = default;
};

struct TimeSessionRow {
    static constexpr auto table = "time_sessions";
    // The optional columns a change can clear.
    static constexpr std::array clearable{"entry_id", "ended_at"};
    QUuid id;
    UserID user_id;
    std::optional<QUuid> entry_id;
    QDateTime started_at;
    // None while the clock runs.
    std::optional<QDateTime> ended_at;
    QDateTime updated_at;

    static TimeSessionRow of(const TimeSession& session, const UserID& user);
    void apply(TimeSession& session, const QHash<QUuid, TimeEntry*>& entries) const;
    QJsonObject toJson() const;
    static std::expected<TimeSessionRow, ReadFailure> read(const QJsonValue& value, const QStringList& path);
    friend bool operator==(const TimeSessionRow&, const TimeSessionRow&) = default;
};

// A deletion; keyed by "record_id", with no "id" and no "updated_at".
struct TombstoneRow {
    static constexpr auto table = "tombstones";
    UserID user_id;
    QString table_name;
    QUuid record_id;
    QDateTime deleted_at;

    QJsonObject toJson() const;
    static std::expected<TombstoneRow, ReadFailure> read(const QJsonValue& value, const QStringList& path);
    friend bool operator==(const TombstoneRow&, const TombstoneRow&) = default;
};

struct TaskFileRow {
    static constexpr auto table = "task_files";
    QUuid id;
    UserID user_id;
    QUuid task_id;
    QString name;
    qint64 bytes = 0;
    QString sha256;
    QDateTime created_at;
    QDateTime updated_at;

    static TaskFileRow of(const TaskFile& file, const UserID& user);
    void apply(TaskFile& file) const;
    QJsonObject toJson() const;
    static std::expected<TaskFileRow, ReadFailure> read(const QJsonValue& value, const QStringList& path);
    friend bool operator==(const TaskFileRow&, const TaskFileRow&) = default;
};

// One row per account, without an id.
struct SettingsRow {
    static constexpr auto table = "settings";
    UserID user_id;
    QString merge_method;
    qint64 cooling_hours = 0;
    QString branch_prefix;
    QDateTime updated_at;

    QJsonObject toJson() const;
    static std::expected<SettingsRow, ReadFailure> read(const QJsonValue& value, const QStringList& path);
    friend bool operator==(const SettingsRow&, const SettingsRow&) = default;
};

// What the page reader needs of any row: its key ("id", else "record_id")
// and the backend's receipt time exactly as written.
struct Receipt {
    std::optional<QString> key;
    std::optional<QString> text;

    static std::expected<Receipt, ReadFailure> read(const QJsonValue& value, const QStringList& path);
    friend bool operator==(const Receipt&, const Receipt&) = default;
};

// The first list followed by the texts of the second it lacks, each once, in
// the second's order.
QStringList mergeLists(const QStringList& first, const QStringList& second);

} // namespace CloudRows
