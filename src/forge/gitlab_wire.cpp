/*
 * Turns GitLab's JSON answers into plain records and maps some of its status words to the forge's
 * own terms. Every record reader takes a WireReader from its caller and returns a record in any
 * case, so the values count only once the caller has found that reader still ok, as
 * GitLabClient::decoded does after reading. Since one reader serves a whole list, a failure it
 * notes in one element rejects the whole answer. The free functions at the end need no reader:
 * they take text or raw bytes and express "no answer" in their result.
 */
#include "forge/gitlab_wire.h"

#include "forge/wire_reader.h"
#include "platform/json_reader.h"

#include <QJsonArray>

namespace GitLabWire {

using namespace Qt::StringLiterals;

User User::read(WireReader& reader, const QJsonObject& object)
{
    return User{.username = reader.text(object, "username"_L1)};
}

Project Project::read(WireReader& reader, const QJsonObject& object)
{
    return Project{
        .id = reader.integer(object, "id"_L1),
        .path = reader.text(object, "path"_L1),
        .pathWithNamespace = reader.text(object, "path_with_namespace"_L1),
        .description = reader.optionalText(object, "description"_L1),
        .visibility = reader.text(object, "visibility"_L1),
        .archived = reader.flag(object, "archived"_L1),
        .lastActivityAt = reader.optionalDate(object, "last_activity_at"_L1),
        .defaultBranch = reader.optionalText(object, "default_branch"_L1),
    };
}

// The kind of reader call decides what GitLab may leave out: fields read through the optional
// calls can be missing from the record, which callers must handle.
MergeRequest MergeRequest::read(WireReader& reader, const QJsonObject& object)
{
    // Stays empty when the key is absent or null, so that "not told" remains distinct from false;
    // any other value goes through the reader, which judges its type.
    std::optional<bool> draft;
    if (const QJsonValue value = object.value("draft"_L1); !value.isUndefined() && !value.isNull())
        draft = reader.flag(object, "draft"_L1);
    return MergeRequest{
        .id = reader.integer(object, "id"_L1),
        .iid = reader.integer(object, "iid"_L1),
        .title = reader.text(object, "title"_L1),
        .draft = draft,
        .mergeStatus = reader.optionalText(object, "merge_status"_L1),
        .createdAt = reader.date(object, "created_at"_L1),
        .updatedAt = reader.date(object, "updated_at"_L1),
        .sha = reader.optionalText(object, "sha"_L1),
        .sourceBranch = reader.text(object, "source_branch"_L1),
        .targetBranch = reader.text(object, "target_branch"_L1),
        .state = reader.optionalText(object, "state"_L1),
        .mergedAt = reader.optionalDate(object, "merged_at"_L1),
        .closedAt = reader.optionalDate(object, "closed_at"_L1),
        .webUrl = reader.optionalURL(object, "web_url"_L1),
        .description = reader.optionalText(object, "description"_L1),
    };
}

// Asks for far fewer fields than MergeRequest, so the answer to a write can be read even if it
// lacks titles, dates or branches.
CreatedMergeRequest CreatedMergeRequest::read(WireReader& reader, const QJsonObject& object)
{
    return CreatedMergeRequest{
        .id = reader.integer(object, "id"_L1),
        .iid = reader.integer(object, "iid"_L1),
        .sha = reader.optionalText(object, "sha"_L1),
        .webUrl = reader.optionalURL(object, "web_url"_L1),
    };
}

Issue Issue::read(WireReader& reader, const QJsonObject& object)
{
    return Issue{
        .id = reader.integer(object, "id"_L1),
        .iid = reader.integer(object, "iid"_L1),
        .title = reader.text(object, "title"_L1),
        .state = reader.text(object, "state"_L1),
        .createdAt = reader.date(object, "created_at"_L1),
        .updatedAt = reader.date(object, "updated_at"_L1),
    };
}

// The id is text here, unlike the integer ids of projects, merge requests and issues, because it
// is the commit's hash.
Commit Commit::read(WireReader& reader, const QJsonObject& object)
{
    return Commit{
        .id = reader.text(object, "id"_L1),
        .title = reader.text(object, "title"_L1),
        .committedDate = reader.optionalDate(object, "committed_date"_L1),
    };
}

Branch Branch::read(WireReader& reader, const QJsonObject& object)
{
    // The nested commit is read with the same reader, so trouble noted inside it fails the branch
    // too.
    return Branch{
        .name = reader.text(object, "name"_L1),
        .isDefault = reader.flag(object, "default"_L1),
        .commit = Commit::read(reader, reader.object(object, "commit"_L1)),
    };
}

Pipeline Pipeline::read(WireReader& reader, const QJsonObject& object)
{
    return Pipeline{
        .sha = reader.text(object, "sha"_L1),
        .ref = reader.optionalText(object, "ref"_L1),
        .status = reader.text(object, "status"_L1),
    };
}

Diff Diff::read(WireReader& reader, const QJsonObject& object)
{
    return Diff{
        .oldPath = reader.text(object, "old_path"_L1),
        .newPath = reader.text(object, "new_path"_L1),
        .newFile = reader.flag(object, "new_file"_L1),
        .renamedFile = reader.flag(object, "renamed_file"_L1),
        .deletedFile = reader.flag(object, "deleted_file"_L1),
        .diff = reader.text(object, "diff"_L1),
    };
}

// An empty optional equals no string and so falls through to unknown, as does a word not listed,
// such as "checking".
MergeableState mergeableState(const std::optional<QString>& mergeStatus)
{
    if (mergeStatus == u"can_be_merged"_s)
        return MergeableState::mergeable;
    // A conflict that GitLab is checking again still counts as a conflict until the new result is
    // in.
    if (mergeStatus == u"cannot_be_merged"_s || mergeStatus == u"cannot_be_merged_recheck"_s)
        return MergeableState::conflicting;
    return MergeableState::unknown;
}

// The match is exact and case-sensitive; a status outside these groups, such as "skipped", gives
// no state at all rather than a pending one.
std::optional<QString> rollupState(const QString& status)
{
    if (status == u"success"_s)
        return u"SUCCESS"_s;
    if (status == u"failed"_s)
        return u"FAILURE"_s;
    if (status == u"canceled"_s)
        return u"ERROR"_s;
    // Built once, on the first call that gets this far. "manual" counts as pending: the pipeline
    // waits for someone to start a job.
    static const QStringList pending{u"running"_s,   u"pending"_s,   u"created"_s, u"waiting_for_resource"_s,
                                     u"preparing"_s, u"scheduled"_s, u"manual"_s};
    if (pending.contains(status))
        return u"PENDING"_s;
    return std::nullopt;
}

std::optional<QString> errorMessage(const QByteArray& body)
{
    // A body that cannot be read as an object becomes an empty one, whose "message" is undefined
    // and so ends in no message below.
    const QJsonValue message = JsonReader::object(body).value_or(QJsonObject()).value("message"_L1);
    if (message.isString())
        return message.toString();
    // An object under "message" also ends here, as does an empty list, which would otherwise join
    // to an empty text.
    if (!message.isArray() || message.toArray().isEmpty())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue& text : message.toArray()) {
        // One element that is no string discards the whole list, so a partial message is never
        // given.
        if (!text.isString())
            return std::nullopt;
        texts.append(text.toString());
    }
    // For example, ["Title is missing", "Branch exists"] becomes "Title is missing; Branch
    // exists".
    return texts.join(u"; "_s);
}

} // namespace GitLabWire
