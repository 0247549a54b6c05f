/*
 * Builds a POSIX shell guard from three texts and writes it out as an executable file. The shell
 * text finds out whether the checkout stands on its default branch, and only then runs the two awk
 * programs in turn. The first takes the command line out of the JSON; the second cuts that line
 * into simple commands and prints the first git use it refuses. Printed text leads to status 2, no
 * text to status 0. The C++ code only assembles and stores the script: the decisions fall when a
 * hook runs it.
 */
#include "agents/branch_guard.h"

#include "code/workspace/agent_signal.h"
#include "code/workspace/text_file.h"
#include "terminal/shell_word.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// Reads the hook's JSON from standard input and prints the text of
// tool_input.command; exits 1 when the input is not a JSON object or has no
// such text. Escapes of characters outside ASCII come out as "?": the
// analysis below only looks at ASCII words and separators.
constexpr QStringView guardExtract = uR"AWK(
function fail() { bad = 1; pos = len + 1 }
function skip() { while (pos <= len && index(" \t\r\n", substr(s, pos, 1)) > 0) pos++ }
function hexval(h,    i, v) {
    v = 0
    for (i = 1; i <= 4; i++) v = v * 16 + index("0123456789abcdef", tolower(substr(h, i, 1))) - 1
    return v
}
function str(    out, c, e, h) {
    if (substr(s, pos, 1) != "\"") { fail(); return "" }
    pos++
    out = ""
    while (pos <= len) {
        c = substr(s, pos, 1)
        if (c == "\"") { pos++; return out }
        if (c == "\\") {
            e = substr(s, pos + 1, 1)
            pos += 2
            if (e == "n") out = out "\n"
            else if (e == "t") out = out "\t"
            else if (e == "r") out = out "\r"
            else if (e == "b" || e == "f") out = out " "
            else if (e == "u") {
                h = substr(s, pos, 4)
                if (h !~ /^[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]$/) { fail(); return "" }
                pos += 4
                v = hexval(h)
                if (v >= 32 && v < 127) out = out sprintf("%c", v)
                else if (v == 10) out = out "\n"
                else if (v == 9) out = out "\t"
                else out = out "?"
            }
            else if (e == "\"" || e == "\\" || e == "/") out = out e
            else { fail(); return "" }
            continue
        }
        out = out c
        pos++
    }
    fail()
    return ""
}
function value(path,    c, key, text) {
    skip()
    c = substr(s, pos, 1)
    if (c == "{") {
        pos++
        skip()
        if (substr(s, pos, 1) == "}") { pos++; return }
        while (pos <= len) {
            skip()
            key = str()
            if (bad) return
            skip()
            if (substr(s, pos, 1) != ":") { fail(); return }
            pos++
            value(path == "" ? key : path "." key)
            if (bad) return
            skip()
            c = substr(s, pos, 1)
            pos++
            if (c == "}") return
            if (c != ",") { fail(); return }
        }
        fail()
    } else if (c == "[") {
        pos++
        skip()
        if (substr(s, pos, 1) == "]") { pos++; return }
        while (pos <= len) {
            value(path "[]")
            if (bad) return
            skip()
            c = substr(s, pos, 1)
            pos++
            if (c == "]") return
            if (c != ",") { fail(); return }
        }
        fail()
    } else if (c == "\"") {
        text = str()
        if (!bad && path == "tool_input.command") { found = 1; command = text }
    } else if (c ~ /[-0-9a-z]/) {
        while (pos <= len && substr(s, pos, 1) ~ /[-+.0-9A-Za-z]/) pos++
    } else fail()
}
{ s = s (NR > 1 ? "\n" : "") $0 }
END {
    len = length(s)
    pos = 1
    skip()
    if (substr(s, pos, 1) != "{") exit 1
    value("")
    skip()
    if (bad || pos <= len || !found) exit 1
    printf "%s", command
}
)AWK";

// Prints what the command line does that the default branch `def` forbids,
// or nothing.
constexpr QStringView guardAnalysis = uR"AWK(
function commands(text,    pieces, n, i, r) {
    n = split(text, pieces, /[;&|()`\n]/)
    for (i = 1; i <= n; i++) {
        r = simple(pieces[i])
        if (r != "") return r
    }
    return ""
}
function simple(piece,    parts, count, w, n, i, k, j, verb, ff, nonff, args, a, word) {
    count = split(piece, parts, /[ \t]+/)
    n = 0
    for (i = 1; i <= count; i++) if (parts[i] != "") w[++n] = parts[i]
    for (i = 1; i <= n; i++) {
        if (w[i] != "git" && w[i] !~ /\/git$/) continue
        j = i + 1
        while (j <= n && substr(w[j], 1, 1) == "-") {
            if (w[j] == "-C" || w[j] == "-c" || w[j] == "--git-dir" || w[j] == "--work-tree" ||
                w[j] == "--namespace" || w[j] == "--config-env") j++
            j++
        }
        if (j > n) continue
        verb = w[j]
        if (verb ~ /^(commit|push|switch|checkout|reset|rebase|stash|restore|cherry-pick|revert|am)$/)
            return "git " verb
        if (verb == "branch") {
            for (k = j + 1; k <= n; k++)
                if (w[k] ~ /^-[A-Za-z]*[fDMC][A-Za-z]*$/ || w[k] == "--force") return "git branch " w[k]
            continue
        }
        if (verb != "merge" && verb != "pull") continue
        ff = 0; nonff = 0; a = 0
        for (k = j + 1; k <= n; k++) {
            word = w[k]
            if (word == "--ff-only") ff = 1
            else if (word == "-r" || word ~ /^--rebase/ || word == "--no-ff" || word == "--squash") nonff = 1
            else if (substr(word, 1, 1) == "-") continue
            else args[++a] = word
        }
        if (!ff || nonff) return "git " verb " without --ff-only"
        if (verb == "merge") {
            if (!(a == 1 && (args[1] == "origin/" def || args[1] == "@{u}" || args[1] == "@{upstream}")))
                return "git merge of anything but origin/" def
        } else if (!(a == 0 || (a == 1 && args[1] == "origin") || (a == 2 && args[1] == "origin" && args[2] == def)))
            return "git pull of anything but origin/" def
    }
    return ""
}
{ text = text (NR > 1 ? "\n" : "") $0 }
END {
    gsub(/\\\n/, " ", text)
    gsub(/["'\\]/, "", text)
    while (match(text, /\$\([^()]*\)/)) {
        r = commands(substr(text, RSTART + 2, RLENGTH - 3))
        if (r != "") { print r; exit }
        text = substr(text, 1, RSTART - 1) "x" substr(text, RSTART + RLENGTH)
    }
    r = commands(text)
    if (r != "") print r
}
)AWK";

// The order of the steps decides the outcome. Input without the letters "git" passes before git is
// even looked for, and a failing `rev-parse`, as outside a repository, passes too. The default
// branch is what origin/HEAD names without its "origin/", so "origin/trunk" gives "trunk"; failing
// that, a local main is tried before master. Once the current branch matches, a step that fails
// ends in `cannot`, which is status 2. A pipeline's status is that of its last command, so the
// `exit 1` of the extracting awk program reaches `cannot` although `printf` succeeded.
constexpr QStringView guardShell = uR"SH(#!/bin/sh
# Tavrin: agents work on branches of their own, and their work comes back as pull requests.

cannot() {
    echo "Tavrin's branch guard could not check this command ($1), so it is refused here." >&2
    exit 2
}

input=$(cat) || cannot "its input could not be read"
case $input in
*git*) ;;
*) exit 0 ;;
esac
command -v git >/dev/null 2>&1 || cannot "git was not found"
branch=$(git rev-parse --abbrev-ref HEAD 2>/dev/null) || exit 0
default=$(git symbolic-ref --quiet --short refs/remotes/origin/HEAD 2>/dev/null)
default=${default#origin/}
if [ -z "$default" ]; then
    for name in main master; do
        if git show-ref --verify --quiet "refs/heads/$name"; then
            default=$name
            break
        fi
    done
fi
[ -n "$default" ] && [ "$branch" = "$default" ] || exit 0

extract='@EXTRACT@'
analysis='@ANALYSIS@'
line=$(printf '%s' "$input" | /usr/bin/awk "$extract") || cannot "the command line could not be read"
refused=$(printf '%s\n' "$line" | /usr/bin/awk -v def="$default" "$analysis") || cannot "awk failed"
[ -n "$refused" ] || exit 0
echo "Tavrin keeps agents off $default: $refused is refused here. On $default you can read, plan and ship what's already there (git pull --ff-only, then the repository's own release script), but not commit, push or move the checkout to another branch. For changes, file a task with Tavrin's create_task and start it with hand_to_agent: it gets a branch and worktree of its own, and comes back to the person as a pull request." >&2
exit 2
)SH";

} // namespace

// Both programs are escaped because a bare single quote would end the shell's quoting early, and
// the analysis has one in the pattern that strips quotes. That stripping makes `git "push"` read
// as `git push`. Options before the verb are skipped, some with their value, so `git -C /tmp push`
// is refused as "git push". With `def` as main, `git pull --ff-only origin main` sets `ff` and
// counts two arguments that match, so nothing is printed; a plain `git pull` prints "git pull
// without --ff-only". The innermost `$(...)` is judged first and then replaced by "x", until none
// is left.
QString AgentHandoff::branchGuardScript()
{
    // The awk programs stand between single quotes in the script.
    return guardShell.toString()
        .replace(QStringLiteral("@EXTRACT@"), ShellWord::escaped(guardExtract.toString()))
        .replace(QStringLiteral("@ANALYSIS@"), ShellWord::escaped(guardAnalysis.toString()));
}

// Each call writes the script again, so the stored file follows the text this build of the app
// carries.
QString AgentHandoff::writeBranchGuard()
{
    const QString path = AgentSignal::filesFolder() + QStringLiteral("/tavrin-branch-guard.sh");
    // The name is encoded once and the same bytes serve for writing and for `chmod`, which takes
    // no QString; both calls therefore mean the same file.
    const QByteArray file = QFile::encodeName(path);
    // The mode is set only after a successful write, as the file has to exist by then. 0700 lets
    // its owner read, write and execute it and gives others nothing; the execute bit is what lets
    // the script be started by its path.
    if (TextFile::write(file, branchGuardScript().toUtf8()))
        ::chmod(file.constData(), 0700);
    return path;
}
