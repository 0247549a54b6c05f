#include "cloud/cloud_rows.h"

#include "account/json_fields.h"
#include "platform/iso_date.h"
#include "platform/uuid_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Writes the columns of one row; an absent optional column is left out.
class RowObject {
public:
    RowObject& set(QLatin1StringView key, const QJsonValue& value)
    {
        m_object.insert(key, value);
        return *this;
    }
    RowObject& set(QLatin1StringView key, const QString& text) { return set(key, QJsonValue(text)); }
    RowObject& set(QLatin1StringView key, const QUuid& id) { return set(key, QJsonValue(uuidText(id))); }
    RowObject& set(QLatin1StringView key, const QDateTime& date) { return set(key, QJsonValue(isoMillis(date))); }
    RowObject& set(QLatin1StringView key, const QStringList& texts)
    {
        return set(key, QJsonValue(QJsonArray::fromStringList(texts)));
    }
    template <typename T> RowObject& set(QLatin1StringView key, const std::optional<T>& value)
    {
        if (value)
            set(key, *value);
        return *this;
    }
    template <typename T>
    requires std::is_arithmetic_v<T> RowObject& set(QLatin1StringView key, T number)
    {
        return set(key, QJsonValue(number));
    }
    QJsonObject take() { return std::move(m_object); }

private:
    QJsonObject m_object;
};

std::optional<QList<GateNote>> readNotes(JsonFields& fields, const QString& key)
{
    return fields.optionalRecords<GateNote>(
        key, [](const QJsonValue& value, const QStringList& path) -> std::expected<GateNote, ReadFailure> {
            std::optional<GateNote> note = GateNote::fromJson(value);
            if (!note)
                return std::unexpected(ReadFailure{.kind = ReadFailure::Kind::wrongType, .path = path, .detail = {}});
            return *note;
        });
}

QJsonArray notesJson(const QList<GateNote>& notes)
{
    QJsonArray array;
    for (const GateNote& note : notes)
        array.append(QJsonDocument::fromJson(note.toJson()).object());
    return array;
}

} // namespace

namespace CloudRows {

QJsonObject CategoryRow::toJson() const
{
    return RowObject()
        .set("id"_L1, id)
        .set("user_id"_L1, user_id)
        .set("name"_L1, name)
        .set("hue_index"_L1, hue_index)
        .set("sort_index"_L1, sort_index)
        .set("links_to_github"_L1, links_to_github)
        .set("updated_at"_L1, updated_at)
        .take();
}

std::expected<CategoryRow, ReadFailure> CategoryRow::read(const QJsonValue& value, const QStringList& path)
{
    JsonFields fields(value, path);
    CategoryRow row{.id = fields.identifier(u"id"_s),
                    .user_id = fields.optionalIdentifier(u"user_id"_s),
                    .name = fields.text(u"name"_s),
                    .hue_index = fields.integer(u"hue_index"_s),
                    .sort_index = fields.integer(u"sort_index"_s),
                    .links_to_github = fields.flag(u"links_to_github"_s),
                    .updated_at = fields.date(u"updated_at"_s)};
    return fields.judged(std::move(row));
}

QJsonObject ProjectRow::toJson() const
{
    return RowObject()
        .set("id"_L1, id)
        .set("user_id"_L1, user_id)
        .set("category_id"_L1, category_id)
        .set("name"_L1, name)
        .set("stage"_L1, stage)
        .set("detail"_L1, detail)
        .set("closing_note"_L1, closing_note)
        .set("is_unseen"_L1, is_unseen)
        .set("created_at"_L1, created_at)
        .set("completed_at"_L1, completed_at)
        .set("updated_at"_L1, updated_at)
        .set("files_upgrades"_L1, files_upgrades)
        .set("source"_L1, source)
        .set("sort_index"_L1, sort_index)
        .take();
}

std::expected<ProjectRow, ReadFailure> ProjectRow::read(const QJsonValue& value, const QStringList& path)
{
    JsonFields fields(value, path);
    ProjectRow row{.id = fields.identifier(u"id"_s),
                   .user_id = fields.optionalIdentifier(u"user_id"_s),
                   .category_id = fields.optionalIdentifier(u"category_id"_s),
                   .name = fields.text(u"name"_s),
                   .stage = fields.text(u"stage"_s),
                   .detail = fields.text(u"detail"_s),
                   .closing_note = fields.text(u"closing_note"_s),
                   .is_unseen = fields.flag(u"is_unseen"_s),
                   .created_at = fields.date(u"created_at"_s),
                   .completed_at = fields.optionalDate(u"completed_at"_s),
                   .updated_at = fields.date(u"updated_at"_s),
                   .files_upgrades = fields.optionalBool(u"files_upgrades"_s),
                   .source = fields.optionalText(u"source"_s),
                   .sort_index = fields.optionalNumber(u"sort_index"_s)};
    return fields.judged(std::move(row));
}

QJsonObject TaskRow::toJson() const
{
    return RowObject()
        .set("id"_L1, id)
        .set("user_id"_L1, user_id)
        .set("project_id"_L1, project_id)
        .set("title"_L1, title)
        .set("note"_L1, note)
        .set("board_column"_L1, board_column)
        .set("priority"_L1, priority)
        .set("next_kind"_L1, next_kind)
        .set("sort_index"_L1, sort_index)
        .set("is_unseen"_L1, is_unseen)
        .set("issue_ref"_L1, issue_ref)
        .set("branch_name"_L1, branch_name)
        .set("upgrade_key"_L1, upgrade_key)
        .set("source"_L1, source)
        .set("repeats_every"_L1, repeats_every)
        .set("due"_L1, due)
        .set("planned_for"_L1, planned_for)
        .set("planned_index"_L1, planned_index)
        .set("created_at"_L1, created_at)
        .set("updated_at"_L1, updated_at)
        .take();
}

std::expected<TaskRow, ReadFailure> TaskRow::read(const QJsonValue& value, const QStringList& path)
{
    JsonFields fields(value, path);
    TaskRow row{.id = fields.identifier(u"id"_s),
                .user_id = fields.optionalIdentifier(u"user_id"_s),
                .project_id = fields.optionalIdentifier(u"project_id"_s),
                .title = fields.text(u"title"_s),
                .note = fields.text(u"note"_s),
                .board_column = fields.text(u"board_column"_s),
                .priority = fields.text(u"priority"_s),
                .next_kind = fields.optionalText(u"next_kind"_s),
                .sort_index = fields.number(u"sort_index"_s),
                .is_unseen = fields.flag(u"is_unseen"_s),
                .issue_ref = fields.optionalText(u"issue_ref"_s),
                .branch_name = fields.optionalText(u"branch_name"_s),
                .upgrade_key = fields.optionalText(u"upgrade_key"_s),
                .source = fields.optionalText(u"source"_s),
                .repeats_every = fields.optionalInteger(u"repeats_every"_s),
                .due = fields.optionalDate(u"due"_s),
                .planned_for = fields.optionalText(u"planned_for"_s),
                .planned_index = fields.optionalNumber(u"planned_index"_s),
                .created_at = fields.date(u"created_at"_s),
                .updated_at = fields.date(u"updated_at"_s)};
    return fields.judged(std::move(row));
}

QJsonObject RemoteRow::toJson() const
{
    return RowObject()
        .set("id"_L1, id)
        .set("user_id"_L1, user_id)
        .set("project_id"_L1, project_id)
        .set("owner"_L1, owner)
        .set("repo"_L1, repo)
        .set("node_id"_L1, node_id)
        .set("provider"_L1, provider)
        .set("imported_issue_ids"_L1, imported_issue_ids)
        .set("review_checklist"_L1, review_checklist)
        .set("cached_default_branch"_L1, cached_default_branch)
        .set("updated_at"_L1, updated_at)
        .take();
}

std::expected<RemoteRow, ReadFailure> RemoteRow::read(const QJsonValue& value, const QStringList& path)
{
    JsonFields fields(value, path);
    RemoteRow row{.id = fields.identifier(u"id"_s),
                  .user_id = fields.optionalIdentifier(u"user_id"_s),
                  .project_id = fields.optionalIdentifier(u"project_id"_s),
                  .owner = fields.text(u"owner"_s),
                  .repo = fields.text(u"repo"_s),
                  .node_id = fields.text(u"node_id"_s),
                  .provider = fields.text(u"provider"_s),
                  .imported_issue_ids = fields.textList(u"imported_issue_ids"_s),
                  .review_checklist = fields.textList(u"review_checklist"_s),
                  .cached_default_branch = fields.text(u"cached_default_branch"_s),
                  .updated_at = fields.date(u"updated_at"_s)};
    return fields.judged(std::move(row));
}

QJsonObject ReviewRow::toJson() const
{
    RowObject object;
    object.set("id"_L1, id)
        .set("user_id"_L1, user_id)
        .set("project_id"_L1, project_id)
        .set("pull_request_node_id"_L1, pull_request_node_id)
        .set("head_ref_oid"_L1, head_ref_oid)
        .set("read_file_ids"_L1, read_file_ids)
        .set("ticked_items"_L1, ticked_items)
        .set("carried_from_oid"_L1, carried_from_oid)
        .set("completed_at"_L1, completed_at)
        .set("updated_at"_L1, updated_at);
    if (notes)
        object.set("notes"_L1, QJsonValue(notesJson(*notes)));
    return object.take();
}

std::expected<ReviewRow, ReadFailure> ReviewRow::read(const QJsonValue& value, const QStringList& path)
{
    JsonFields fields(value, path);
    ReviewRow row{.id = fields.identifier(u"id"_s),
                  .user_id = fields.optionalIdentifier(u"user_id"_s),
                  .project_id = fields.optionalIdentifier(u"project_id"_s),
                  .pull_request_node_id = fields.text(u"pull_request_node_id"_s),
                  .head_ref_oid = fields.text(u"head_ref_oid"_s),
                  .read_file_ids = fields.textList(u"read_file_ids"_s),
                  .ticked_items = fields.textList(u"ticked_items"_s),
                  .carried_from_oid = fields.optionalText(u"carried_from_oid"_s),
                  .completed_at = fields.optionalDate(u"completed_at"_s),
                  .updated_at = fields.date(u"updated_at"_s),
                  .notes = readNotes(fields, u"notes"_s)};
    return fields.judged(std::move(row));
}

QJsonObject PlannedDayRow::toJson() const
{
    return RowObject()
        .set("id"_L1, id)
        .set("user_id"_L1, user_id)
        .set("task_id"_L1, task_id)
        .set("day"_L1, day)
        .set("position"_L1, position)
        .set("updated_at"_L1, updated_at)
        .take();
}

std::expected<PlannedDayRow, ReadFailure> PlannedDayRow::read(const QJsonValue& value, const QStringList& path)
{
    JsonFields fields(value, path);
    PlannedDayRow row{.id = fields.identifier(u"id"_s),
                      .user_id = fields.optionalIdentifier(u"user_id"_s),
                      .task_id = fields.optionalIdentifier(u"task_id"_s),
                      .day = fields.text(u"day"_s),
                      .position = fields.number(u"position"_s),
                      .updated_at = fields.date(u"updated_at"_s)};
    return fields.judged(std::move(row));
}

QJsonObject TimeEntryRow::toJson() const
{
    return RowObject()
        .set("id"_L1, id)
        .set("user_id"_L1, user_id)
        .set("project_id"_L1, project_id)
        .set("project_name"_L1, project_name)
        .set("note"_L1, note)
        .set("created_at"_L1, created_at)
        .set("updated_at"_L1, updated_at)
        .set("task_id"_L1, task_id)
        .take();
}

std::expected<TimeEntryRow, ReadFailure> TimeEntryRow::read(const QJsonValue& value, const QStringList& path)
{
    JsonFields fields(value, path);
    TimeEntryRow row{.id = fields.identifier(u"id"_s),
                     .user_id = fields.optionalIdentifier(u"user_id"_s),
                     .project_id = fields.optionalIdentifier(u"project_id"_s),
                     .project_name = fields.text(u"project_name"_s),
                     .note = fields.text(u"note"_s),
                     .created_at = fields.date(u"created_at"_s),
                     .updated_at = fields.date(u"updated_at"_s),
                     .task_id = fields.optionalIdentifier(u"task_id"_s)};
    return fields.judged(std::move(row));
}

QJsonObject TimeSessionRow::toJson() const
{
    return RowObject()
        .set("id"_L1, id)
        .set("user_id"_L1, user_id)
        .set("entry_id"_L1, entry_id)
        .set("started_at"_L1, started_at)
        .set("ended_at"_L1, ended_at)
        .set("updated_at"_L1, updated_at)
        .take();
}

std::expected<TimeSessionRow, ReadFailure> TimeSessionRow::read(const QJsonValue& value, const QStringList& path)
{
    JsonFields fields(value, path);
    TimeSessionRow row{.id = fields.identifier(u"id"_s),
                       .user_id = fields.optionalIdentifier(u"user_id"_s),
                       .entry_id = fields.optionalIdentifier(u"entry_id"_s),
                       .started_at = fields.date(u"started_at"_s),
                       .ended_at = fields.optionalDate(u"ended_at"_s),
                       .updated_at = fields.date(u"updated_at"_s)};
    return fields.judged(std::move(row));
}

QJsonObject TombstoneRow::toJson() const
{
    return RowObject()
        .set("user_id"_L1, user_id)
        .set("table_name"_L1, table_name)
        .set("record_id"_L1, record_id)
        .set("deleted_at"_L1, deleted_at)
        .take();
}

std::expected<TombstoneRow, ReadFailure> TombstoneRow::read(const QJsonValue& value, const QStringList& path)
{
    JsonFields fields(value, path);
    TombstoneRow row{.user_id = fields.optionalIdentifier(u"user_id"_s),
                     .table_name = fields.text(u"table_name"_s),
                     .record_id = fields.identifier(u"record_id"_s),
                     .deleted_at = fields.date(u"deleted_at"_s)};
    return fields.judged(std::move(row));
}

QJsonObject TaskFileRow::toJson() const
{
    return RowObject()
        .set("id"_L1, id)
        .set("user_id"_L1, user_id)
        .set("task_id"_L1, task_id)
        .set("name"_L1, name)
        .set("bytes"_L1, bytes)
        .set("sha256"_L1, sha256)
        .set("created_at"_L1, created_at)
        .set("updated_at"_L1, updated_at)
        .take();
}

std::expected<TaskFileRow, ReadFailure> TaskFileRow::read(const QJsonValue& value, const QStringList& path)
{
    JsonFields fields(value, path);
    TaskFileRow row{.id = fields.identifier(u"id"_s),
                    .user_id = fields.optionalIdentifier(u"user_id"_s),
                    .task_id = fields.identifier(u"task_id"_s),
                    .name = fields.text(u"name"_s),
                    .bytes = fields.integer(u"bytes"_s),
                    .sha256 = fields.text(u"sha256"_s),
                    .created_at = fields.date(u"created_at"_s),
                    .updated_at = fields.date(u"updated_at"_s)};
    return fields.judged(std::move(row));
}

QJsonObject SettingsRow::toJson() const
{
    return RowObject()
        .set("user_id"_L1, user_id)
        .set("merge_method"_L1, merge_method)
        .set("cooling_hours"_L1, cooling_hours)
        .set("branch_prefix"_L1, branch_prefix)
        .set("updated_at"_L1, updated_at)
        .take();
}

std::expected<SettingsRow, ReadFailure> SettingsRow::read(const QJsonValue& value, const QStringList& path)
{
    JsonFields fields(value, path);
    SettingsRow row{.user_id = fields.optionalIdentifier(u"user_id"_s),
                    .merge_method = fields.text(u"merge_method"_s),
                    .cooling_hours = fields.integer(u"cooling_hours"_s),
                    .branch_prefix = fields.text(u"branch_prefix"_s),
                    .updated_at = fields.date(u"updated_at"_s)};
    return fields.judged(std::move(row));
}

std::expected<Receipt, ReadFailure> Receipt::read(const QJsonValue& value, const QStringList& path)
{
    JsonFields fields(value, path);
    std::optional<QString> key = fields.optionalText(u"id"_s);
    if (!key)
        key = fields.optionalText(u"record_id"_s);
    Receipt receipt{.key = std::move(key), .text = fields.optionalText(u"received_at"_s)};
    return fields.judged(std::move(receipt));
}

QStringList mergeLists(const QStringList& first, const QStringList& second)
{
    if (second.isEmpty())
        return first;
    QStringList merged = first;
    QSet<QString> seen(first.begin(), first.end());
    for (const QString& text : second) {
        if (!seen.contains(text)) {
            seen.insert(text);
            merged.append(text);
        }
    }
    return merged;
}

} // namespace CloudRows
