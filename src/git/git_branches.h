#pragma once

#include "git/force.h"
#include "text/tools.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Branch work through the git command line: the branch list and its change
// signature, fetching, switching, deleting, counting commits and pushing. Every
// call blocks until git ends or its limit passes, so callers run them on
// background threads.
namespace GitBranches {

// Local branches, and origin's branches without a local one of the same name,
// each newest committer date first.
struct List {
    QStringList local;
    QStringList remoteOnly;

    friend bool operator==(const List&, const List&) = default;
};

// How deleting a branch ended.
struct Deletion {
    enum class Kind {
        failed,
        deleted,
        // A safe delete that git refused because the branch isn't fully merged.
        unmerged,
    };

    Kind kind = Kind::failed;
    // The text to show for `failed`; empty otherwise.
    QString message;

    static Deletion failed(QString text) { return {Kind::failed, std::move(text)}; }
    static Deletion deleted() { return {Kind::deleted, {}}; }
    static Deletion unmerged() { return {Kind::unmerged, {}}; }

    friend bool operator==(const Deletion&, const Deletion&) = default;
};

List list(const QString& checkout);
// The short names of the refs under `prefix` ("refs/heads"), newest first.
QStringList refNames(const QString& prefix, const QString& git, const QString& folder);
// A text that changes when a loose branch ref of the repository or of origin
// appears or goes, or when packed-refs changes; read without running git.
QString refSignature(const QString& commonDir);
// Refreshes origin's branches, dropping those deleted there. Failures are quiet.
void fetch(const QString& checkout);

// Whether a switch goes to an existing branch or makes it first.
enum class Creating { no, yes };

// Nothing on success, else the message to show.
std::optional<QString> switchTo(const QString& branch, Creating creating, const QString& checkout);
// `delete` is a keyword, hence the longer name.
Deletion deleteBranch(const QString& branch, Force force, const QString& checkout);

// Commits on `branch` beyond `base`, else beyond origin's copy of the branch.
std::optional<qint64> commitsAhead(const QString& branch, const QString& folder, const QString& base);
std::optional<qint64> countCommits(const QString& base, const QString& git, const QString& folder,
                                   const QString& branch);
// The subject of the commit at HEAD; empty when there is none.
QString lastCommitLine(const QString& folder);

// Pushes `branch` to origin and makes it the upstream: first with each of
// `tokens` (the app's GitHub sign-ins, in order) when origin is on GitHub, then
// with the user's own setup. Nothing when pushed, else the message to show.
// Asked to stop, the push under way ends and no other is tried.
std::optional<QString> push(const QString& branch, const QString& folder, const QStringList& tokens,
                            std::stop_token stop = {});
// The https address of origin on GitHub, or nothing.
std::optional<QString> pushURL(const QString& folder, const QString& git);
// "https://<GitHub's host>/<owner>/<name>.git" for a remote on GitHub.
std::optional<QString> githubURL(const QString& address);
// The lower-cased host of a remote address in URL or scp form.
std::optional<QString> remoteHost(const QString& address);
// The host ssh connects to for `alias`, lower-cased.
std::optional<QString> sshHostName(const QString& alias);
// The explanation for a push that an SSH agent didn't sign.
std::optional<QString> sshKeyRefusal(const QString& stderrText);
// One push attempt with one token, against a scratch repository so that none
// of the real repository's settings apply. Refuses anything but https to
// GitHub's host.
bool pushWithToken(const QString& token, const QString& url, const QString& branch, const QString& folder,
                   const QString& git, std::stop_token stop = {});
// The whole environment of a token push: the token only in TAVRIN_PUSH_TOKEN,
// read by the credential helper for GitHub's host over https alone.
Tools::Environment tokenPushEnvironment(const QString& token);
// An empty bare repository in a private temporary folder that borrows the
// objects of the repository whose common git folder is `commonDir`.
std::optional<QString> makeScratchRepository(const QString& commonDir, const QString& git);
void removeScratchRepository(const QString& folder);

} // namespace GitBranches
