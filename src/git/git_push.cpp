/*
 * Pushes a branch to `origin`, first over https with each GitHub token in turn, then with a plain
 * `git push` under the user's own setup. `push` takes the address from `pushURL`, which turns
 * https and ssh remotes alike into one https URL, and hands it to `pushWithToken`. That function
 * pushes from a temporary bare repository which borrows the real one's objects, so the checkout's
 * own config plays no part while the token is in the environment. In `push`, no value means
 * success and a text is the message to show.
 */
#include "git/git_branches.h"

#include "git/git_command.h"
#include "git/git_output_text.h"
#include "git/git_ref_name.h"
#include "git/git_repository.h"
#include "git/github_web_host.h"
#include "platform/atomic_write_batch.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdlib>

using namespace std::chrono_literals;

namespace GitBranches {

namespace {

// A git "!" helper that answers only `get` requests for GitHub's host over
// https, with the token taken from its own environment. Every other request
// (and `store` or `erase`) is read to its end and answered with nothing.
QString credentialHelper()
{
    // Git appends the request word, which the function sees as `$1`. The `test -n` after `read`
    // keeps a last line that has no line end. The shell expands the token only when it answers, so
    // the config value that holds this text never contains it. `arg` fills in %1 alone and leaves
    // %s to printf.
    return QStringLiteral("!f() { host=; protocol=; "
                          "while IFS= read -r line || test -n \"$line\"; do case \"$line\" in "
                          "host=*) host=\"${line#host=}\";; protocol=*) protocol=\"${line#protocol=}\";; "
                          "esac; done; "
                          "test \"$1\" = get && test \"$protocol\" = https && test \"$host\" = %1 || exit 0; "
                          "printf 'username=x-access-token\\npassword=%s\\n' \"$TAVRIN_PUSH_TOKEN\"; }; f")
        .arg(githubWebHost());
}

// A token is one printable word; anything else could add lines of its own to
// the helper's answer.
bool isPlausibleToken(const QString& token)
{
    // The accepted range is 0x21 to 0x7e, so a token that still has its line end is refused, not
    // trimmed.
    return !token.isEmpty() &&
           std::ranges::all_of(token, [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
}

// Settings of the environment that would write the token to a log or turn off
// the checks that keep it on GitHub's host.
bool isUnsafeForToken(const QString& name)
{
    // The prefix also covers variants such as GIT_TRACE_CURL. GIT_CONFIG_PARAMETERS is how git
    // passes on `-c` settings, which could override the ones set for the push.
    return name.startsWith(u"GIT_TRACE") || name == u"GIT_CURL_VERBOSE" || name == u"GIT_CONFIG_PARAMETERS" ||
           name == u"GIT_SSL_NO_VERIFY";
}

} // namespace

std::optional<QString> push(const QString& branch, const QString& folder, const QStringList& tokens,
                            std::stop_token stop)
{
    const auto git = GitCommand::locate();
    if (!git)
        return GitCommand::missingMessage(QStringLiteral(", so the branch can't be pushed."));
    if (!GitRefName::isValidBranch(branch))
        return QStringLiteral("Couldn't push ") + branch + QStringLiteral(": ") + GitRefName::invalidBranchReason();

    // There is no URL for a remote that isn't on GitHub, so tokens are not tried there and the
    // plain push is the only attempt.
    if (const auto url = pushURL(folder, *git)) {
        for (const QString& token : tokens) {
            // A failed attempt leaves no message; if all tokens fail, what the user reads comes
            // from the plain push below.
            if (pushWithToken(token, *url, branch, folder, *git, stop))
                return std::nullopt;
        }
    }
    // `pushWithToken` answers just false, whether the token was refused or the run was stopped.
    // Without this check a stopped push would go on to a second attempt.
    if (stop.stop_requested())
        return GitError::stopped(QStringLiteral("git push")).message();

    const auto output =
        GitCommand::run({.arguments = {QStringLiteral("push"), QStringLiteral("--set-upstream"),
                                       QStringLiteral("--end-of-options"), QStringLiteral("origin"), branch},
                         .folder = folder,
                         .limit = 120s,
                         .program = *git,
                         .stop = stop});
    if (!output)
        return output.error().message();
    if (output->status == 0)
        return std::nullopt;
    // Checked before the general message, which would show only git's raw last lines.
    if (auto refusal = sshKeyRefusal(output->stderr))
        return refusal;
    const QString lines = gitLastLines(output->stderr, GitHints::keep);
    if (lines.isEmpty())
        return QStringLiteral("git push failed.");
    return QStringLiteral("git push failed: ") + lines;
}

std::optional<QString> pushURL(const QString& folder, const QString& git)
{
    // Asking git, instead of reading the config, takes a separate push URL and any `insteadOf`
    // rewriting into account.
    const auto address = gitValue(GitCommand::run({.arguments = {QStringLiteral("remote"), QStringLiteral("get-url"),
                                                                 QStringLiteral("--push"), QStringLiteral("origin")},
                                                   .folder = folder,
                                                   .limit = 10s,
                                                   .program = git}));
    return address ? githubURL(*address) : std::nullopt;
}

std::optional<QString> githubURL(const QString& address)
{
    const auto host = remoteHost(address);
    if (!host)
        return std::nullopt;
    const auto path = GitRepository::remotePath(address);
    // A GitHub repository is exactly owner and name; a deeper or shorter path can't be one.
    if (!path || path->split(u'/', Qt::SkipEmptyParts).size() != 2)
        return std::nullopt;
    if (*host != githubWebHost()) {
        // Another host in an ssh address may be an alias from the user's ssh config: for
        // "git@work:owner/repo", ssh may resolve `work` to GitHub's host. Http has no such
        // aliases, so there a different host is final.
        if (address.toLower().startsWith(u"http"))
            return std::nullopt;
        if (sshHostName(*host) != githubWebHost())
            return std::nullopt;
    }
    return QStringLiteral("https://") + githubWebHost() + u'/' + *path + QStringLiteral(".git");
}

std::optional<QString> remoteHost(const QString& address)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    QStringView text(address);
    while (!text.isEmpty() && blank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);

    QStringView piece;
    // With a scheme, the host part runs up to the next slash. Without one, the address is read as
    // ssh's short "user@host:path" form and cut at its first colon; a plain local path without a
    // colon has no host.
    if (const qsizetype scheme = text.indexOf(u"://"); scheme >= 0) {
        piece = text.sliced(scheme + 3);
        if (const qsizetype slash = piece.indexOf(u'/'); slash >= 0)
            piece = piece.first(slash);
    } else {
        const qsizetype colon = text.indexOf(u':');
        if (colon < 0)
            return std::nullopt;
        piece = text.first(colon);
    }
    // User and port come off in this order: "git@Work:22" becomes "Work:22", then "Work", and is
    // returned as "work". The last "@" counts, since the user part may contain one, and removing
    // it first keeps a colon before a password from being taken for the port's.
    if (const qsizetype at = piece.lastIndexOf(u'@'); at >= 0)
        piece = piece.sliced(at + 1);
    if (const qsizetype colon = piece.indexOf(u':'); colon >= 0)
        piece = piece.first(colon);
    if (piece.isEmpty())
        return std::nullopt;
    return piece.toString().toLower();
}

std::optional<QString> sshHostName(const QString& alias)
{
    // ssh would read a name with a leading dash as an option.
    if (alias.startsWith(u'-'))
        return std::nullopt;
    // `-G` prints the settings ssh would use for the alias and exits without connecting.
    const auto output =
        Tools::run(QStringLiteral("/usr/bin/ssh"), {.arguments = {QStringLiteral("-G"), alias}, .limit = 5s});
    if (!output || output->status != 0)
        return std::nullopt;
    for (const QStringView line : QStringView(output->stdout).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"hostname "))
            return line.sliced(9).trimmed().toString().toLower();
    }
    return std::nullopt;
}

std::optional<QString> sshKeyRefusal(const QString& stderrText)
{
    // Both phrases are needed: a plain key refusal that doesn't mention the agent falls through to
    // the general message.
    if (!stderrText.contains(u"Permission denied (publickey)") || !stderrText.contains(u"agent"))
        return std::nullopt;
    return QStringLiteral("Your SSH key didn't sign the push, and Tavrin's GitHub sign-in couldn't push it either. "
                          "If your password manager asked to let Tavrin use the key, approve it on this computer "
                          "and try again.");
}

bool pushWithToken(const QString& token, const QString& url, const QString& branch, const QString& folder,
                   const QString& git, std::stop_token stop)
{
    // The slash at the end of the prefix matters: without it, a longer host name that merely
    // begins with GitHub's would pass and be sent the token.
    if (!url.startsWith(QStringLiteral("https://") + githubWebHost() + u'/') || !GitRefName::isValidBranch(branch) ||
        !isPlausibleToken(token))
        return false;

    // The branch is resolved to a commit id once. The temporary repository has no branches to push
    // by name, and the same id is recorded afterwards even if the branch moves during the push.
    const auto commit = gitValue(GitCommand::run(
        {.arguments = {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
                       QStringLiteral("--end-of-options"), QStringLiteral("refs/heads/") + branch},
         .folder = folder,
         .limit = 10s,
         .program = git}));
    if (!commit || commit->isEmpty())
        return false;
    // In a linked worktree the objects live in the common directory, not in its own git directory.
    // The path must be absolute because it is used from another repository.
    const auto commonDir =
        gitValue(GitCommand::run({.arguments = {QStringLiteral("rev-parse"), QStringLiteral("--path-format=absolute"),
                                                QStringLiteral("--git-common-dir")},
                                  .folder = folder,
                                  .limit = 10s,
                                  .program = git}));
    if (!commonDir)
        return false;
    const auto scratch = makeScratchRepository(*commonDir, git);
    if (!scratch)
        return false;

    // The token travels in the environment, not in the arguments, which other processes may list.
    // The target is spelled out as "refs/heads/..." because a bare commit id doesn't tell git
    // whether to create a branch or a tag.
    const auto output = GitCommand::run(
        {.arguments = {QStringLiteral("--git-dir=") + *scratch, QStringLiteral("push"), QStringLiteral("--no-verify"),
                       QStringLiteral("--end-of-options"), url, *commit + QStringLiteral(":refs/heads/") + branch},
         .limit = 120s,
         .environment = tokenPushEnvironment(token),
         .program = git,
         .stop = std::move(stop)});
    // Removed before the result is looked at, so a failed push leaves no folder behind either.
    removeScratchRepository(*scratch);
    if (!output || output->status != 0)
        return false;

    // The push is done; recording it locally is a courtesy whose failure
    // changes nothing.
    GitCommand::run({.arguments = {QStringLiteral("update-ref"), QStringLiteral("--end-of-options"),
                                   QStringLiteral("refs/remotes/origin/") + branch, *commit},
                     .folder = folder,
                     .limit = 10s,
                     .program = git});
    // These are the two settings `--set-upstream` writes in the plain push. For "topic",
    // `branch.topic.remote` becomes "origin" and `branch.topic.merge` becomes "refs/heads/topic".
    const QString section = QStringLiteral("branch.") + branch;
    GitCommand::run(
        {.arguments = {QStringLiteral("config"), section + QStringLiteral(".remote"), QStringLiteral("origin")},
         .folder = folder,
         .limit = 10s,
         .program = git});
    GitCommand::run({.arguments = {QStringLiteral("config"), section + QStringLiteral(".merge"),
                                   QStringLiteral("refs/heads/") + branch},
                     .folder = folder,
                     .limit = 10s,
                     .program = git});
    return true;
}

Tools::Environment tokenPushEnvironment(const QString& token)
{
    Tools::Environment environment;
    const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
    for (const QString& name : inherited.keys()) {
        if (!isUnsafeForToken(name))
            environment.insert(name, inherited.value(name));
    }

    const QList<std::pair<QString, QString>> settings{
        // The empty helper first clears every helper configured elsewhere, so
        // no other helper is asked, or told, about the token.
        {QStringLiteral("credential.helper"), QString()},
        {QStringLiteral("credential.helper"), credentialHelper()},
        {QStringLiteral("http.proxy"), QString()},
        {QStringLiteral("http.sslVerify"), QStringLiteral("true")},
    };
    // Nobody can answer a terminal prompt here; with this, git fails at once instead of waiting
    // for the time limit.
    environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    environment.insert(QStringLiteral("TAVRIN_PUSH_TOKEN"), token);
    environment.insert(QStringLiteral("GIT_CONFIG_COUNT"), QString::number(settings.size()));
    environment.insert(QStringLiteral("GIT_ASKPASS"), QString());
    environment.insert(QStringLiteral("SSH_ASKPASS"), QString());
    // Limits git to https, so a rewritten or redirected address can't move the push to another
    // transport.
    environment.insert(QStringLiteral("GIT_ALLOW_PROTOCOL"), QStringLiteral("https"));
    // Git reads the pairs numbered from 0 up to the count, in order. The order matters for
    // `credential.helper`, which appears twice: the clearing entry must come before the helper, or
    // it would clear that too.
    for (qsizetype index = 0; index < settings.size(); ++index) {
        environment.insert(QStringLiteral("GIT_CONFIG_KEY_%1").arg(index), settings[index].first);
        environment.insert(QStringLiteral("GIT_CONFIG_VALUE_%1").arg(index), settings[index].second);
    }
    return environment;
}

std::optional<QString> makeScratchRepository(const QString& commonDir, const QString& git)
{
    // A private folder (mode 0700) under a name nobody can take first.
    QByteArray pattern = QFile::encodeName(QDir::temp().filePath(QStringLiteral("tavrin-push-XXXXXX")));
    // `mkdtemp` replaces the X's in place, so `pattern` holds the real folder name only after this
    // call.
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    const QString folder = QFile::decodeName(pattern);

    const auto made = GitCommand::run(
        {.arguments = {QStringLiteral("init"), QStringLiteral("--quiet"), QStringLiteral("--bare"), folder},
         .limit = 10s,
         .program = git});
    const QDir scratch(folder);
    const QDir common(commonDir);
    // The folder exists from here on, so every failure, a failed `init` included, is gathered into
    // one flag and ends in the same removal. On success the caller owns the folder and must remove
    // it.
    const bool ready = [&] {
        if (!made || made->status != 0 || !scratch.mkpath(QStringLiteral("objects/info")))
            return false;
        // The alternates file lets git find the real repository's objects without copying them.
        if (!AtomicWriteBatch::replace(QFile::encodeName(scratch.filePath(QStringLiteral("objects/info/alternates"))),
                                       (common.filePath(QStringLiteral("objects")) + u'\n').toUtf8()))
            return false;
        // In a shallow clone this file marks where history ends; without it git would look for
        // parent commits that were never fetched.
        const QString shallow = common.filePath(QStringLiteral("shallow"));
        return !QFile::exists(shallow) || QFile::copy(shallow, scratch.filePath(QStringLiteral("shallow")));
    }();
    if (!ready) {
        removeScratchRepository(folder);
        return std::nullopt;
    }
    return folder;
}

void removeScratchRepository(const QString& folder)
{
    // The real objects are only named by a path in the alternates file, so they stay untouched.
    QDir(folder).removeRecursively();
}

} // namespace GitBranches
