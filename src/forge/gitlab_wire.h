#pragma once

#include "model/mergeable_state.h"

#include <QDateTime>
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

class WireReader;

// The records GitLab's REST API (v4) answers with, under GitLab's snake_case
// keys, read only as far as the client uses them. A required field that is
// missing, null or of another type fails the whole reply; dates are ISO 8601
// date-times, read by a reader that allows GitLab's fractions of a second.
namespace GitLabWire {

struct User {
    QString username;
    static User read(WireReader& reader, const QJsonObject& object);
};

struct Project {
    qint64 id = 0;
    // The project's own path segment.
    QString path;
    // The namespace and the path, "/"-separated.
    QString pathWithNamespace;
    std::optional<QString> description;
    QString visibility;
    bool archived = false;
    std::optional<QDateTime> lastActivityAt;
    std::optional<QString> defaultBranch;
    static Project read(WireReader& reader, const QJsonObject& object);
};

struct MergeRequest {
    // GitLab's global number; `iid` numbers it within its project.
    qint64 id = 0;
    qint64 iid = 0;
    QString title;
    std::optional<bool> draft;
    std::optional<QString> mergeStatus;
    QDateTime createdAt;
    QDateTime updatedAt;
    // The head commit.
    std::optional<QString> sha;
    QString sourceBranch;
    QString targetBranch;
    std::optional<QString> state;
    std::optional<QDateTime> mergedAt;
    std::optional<QDateTime> closedAt;
    std::optional<QUrl> webUrl;
    std::optional<QString> description;
    static MergeRequest read(WireReader& reader, const QJsonObject& object);
};

// The answer to opening a merge request.
struct CreatedMergeRequest {
    qint64 id = 0;
    qint64 iid = 0;
    std::optional<QString> sha;
    std::optional<QUrl> webUrl;
    static CreatedMergeRequest read(WireReader& reader, const QJsonObject& object);
};

struct Issue {
    qint64 id = 0;
    qint64 iid = 0;
    QString title;
    QString state;
    QDateTime createdAt;
    QDateTime updatedAt;
    static Issue read(WireReader& reader, const QJsonObject& object);
};

// A commit of a list of commits; a branch's tip has the same shape.
struct Commit {
    QString id;
    QString title;
    std::optional<QDateTime> committedDate;
    static Commit read(WireReader& reader, const QJsonObject& object);
};

struct Branch {
    QString name;
    bool isDefault = false;
    Commit commit;
    static Branch read(WireReader& reader, const QJsonObject& object);
};

struct Pipeline {
    // The commit it ran on.
    QString sha;
    std::optional<QString> ref;
    QString status;
    static Pipeline read(WireReader& reader, const QJsonObject& object);
};

// One changed file of a merge request's diff.
struct Diff {
    QString oldPath;
    QString newPath;
    bool newFile = false;
    bool renamedFile = false;
    bool deletedFile = false;
    // The unified-diff hunks; may be empty.
    QString diff;
    static Diff read(WireReader& reader, const QJsonObject& object);
};

// A merge status word as GitHub's mergeable state; words are matched exactly
// and an unknown or absent one is unknown.
MergeableState mergeableState(const std::optional<QString>& mergeStatus);
// A pipeline status word as GitHub's status-rollup word ("SUCCESS",
// "FAILURE", "ERROR", "PENDING"), or none for a word without one.
std::optional<QString> rollupState(const QString& status);

// The "message" of an error body, a text or a list of texts (joined by "; "),
// as GitLab refuses a request; none when the body holds neither.
std::optional<QString> errorMessage(const QByteArray& body);

} // namespace GitLabWire
