#pragma once

#include "git/object_id.h"

#include <QString>

#include <optional>

// Why reading a repository from disk, or running git on it, failed. Each case
// carries its detail and `message()` gives the sentence the user sees.
class GitError {
public:
    enum class Kind {
        // The folder has no usable ".git" entry. Detail: the folder's path.
        notARepository,
        // A linked worktree whose git directory cannot be read. Detail: that
        // directory's path.
        worktreeOutsideAccess,
        // A ".git" file names a git directory that does not exist (a
        // worktree whose main repository is gone, say). Detail: that
        // directory's path.
        gitDirGone,
        // The git directory lacks what git needs to take it for one: its
        // HEAD, or the common directory its "commondir" names. Detail: the
        // missing path.
        gitDirIncomplete,
        // The repository names its objects by another hash than SHA-1.
        // Detail: the format as its config names it ("sha256").
        unsupportedObjectFormat,
        // No loose file or pack holds the object. Carries the id.
        missingObject,
        // A folder the repository borrows objects from (a clone made with
        // "--shared" or "--reference") is gone. Detail: the folder's path.
        missingAlternate,
        // Stored data is damaged. Detail: a short lower-case description;
        // carries the id of the object that cannot be read where there is one.
        corrupt,
        // A name that does not resolve to a commit. Detail: the name.
        unresolved,
        // git is neither on the user's PATH nor in the usual folders.
        gitMissing,
        // git ran past its time limit and was stopped. Detail: the command
        // ("git fetch").
        timedOut,
        // git was stopped on request. Detail: the command ("git pull").
        stopped,
        // git could not be started or run to its end. Detail: the reason, one
        // sentence.
        runFailed,
        // git refused to turn a working file into what it stores, as it does
        // when a required filter is missing or fails. Detail: git's words.
        filterFailed,
    };

    static GitError notARepository(QString folder) { return {Kind::notARepository, std::move(folder), {}}; }
    static GitError worktreeOutsideAccess(QString gitDir)
    {
        return {Kind::worktreeOutsideAccess, std::move(gitDir), {}};
    }
    static GitError gitDirGone(QString gitDir) { return {Kind::gitDirGone, std::move(gitDir), {}}; }
    static GitError gitDirIncomplete(QString missing) { return {Kind::gitDirIncomplete, std::move(missing), {}}; }
    static GitError unsupportedObjectFormat(QString format)
    {
        return {Kind::unsupportedObjectFormat, std::move(format), {}};
    }
    static GitError missingObject(const ObjectID& id) { return {Kind::missingObject, {}, id}; }
    static GitError missingAlternate(QString folder) { return {Kind::missingAlternate, std::move(folder), {}}; }
    static GitError corrupt(QString problem) { return {Kind::corrupt, std::move(problem), {}}; }
    static GitError corrupt(const ObjectID& id, QString problem) { return {Kind::corrupt, std::move(problem), id}; }
    static GitError unresolved(QString name) { return {Kind::unresolved, std::move(name), {}}; }
    static GitError gitMissing() { return {Kind::gitMissing, {}, {}}; }
    static GitError timedOut(QString command) { return {Kind::timedOut, std::move(command), {}}; }
    static GitError stopped(QString command) { return {Kind::stopped, std::move(command), {}}; }
    static GitError runFailed(QString reason) { return {Kind::runFailed, std::move(reason), {}}; }
    static GitError filterFailed(QString said) { return {Kind::filterFailed, std::move(said), {}}; }

    Kind kind() const { return m_kind; }
    // The path, folder, format, problem, name, command or reason the case carries; empty for
    // `missingObject` and `gitMissing`.
    const QString& detail() const { return m_detail; }
    // The object that is missing, or that is damaged; absent otherwise.
    const std::optional<ObjectID>& object() const { return m_object; }
    // A `corrupt` error that names no object yet as one about `id`: damage
    // found below an object's read (a delta base stored nowhere in the index,
    // a pack index's tables) is reported as that object's. Any other error
    // stays as it is.
    GitError about(const ObjectID& id) const;

    QString message() const;

    friend bool operator==(const GitError&, const GitError&) = default;

private:
    GitError(Kind kind, QString detail, std::optional<ObjectID> object)
        : m_kind(kind), m_detail(std::move(detail)), m_object(object)
    {}

    Kind m_kind;
    QString m_detail;
    std::optional<ObjectID> m_object;
};
