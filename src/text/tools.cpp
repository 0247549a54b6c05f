#include "text/tools.h"

#include "platform/log.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <array>
#include <mutex>
#include <variant>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tools {

namespace {

using namespace std::chrono_literals;

constexpr auto shellLimit = 10s;
// A tool that was not found is not searched for again within this time.
constexpr qint64 missRememberedMs = 60'000;

// Where tools land that a desktop session's PATH may not reach: system-wide
// and per-user installs, cargo, npm's global prefix, volta and bun.
constexpr std::array folders = {u"/usr/local/bin", u"~/.local/bin", u"~/.cargo/bin", u"~/.npm-global/bin",
                                u"~/.volta/bin",   u"~/.bun/bin",   u"/usr/bin",     u"/bin"};

struct Found {
    QString path;
};
struct Missing {
    QDateTime since;
};
using Known = std::variant<Found, Missing>;

// Every answer of this process, guarded by one lock that is never held
// across a search.
struct Cache {
    std::mutex lock;
    QHash<QString, Known> known;
};

Cache& cache()
{
    static Cache instance;
    return instance;
}

// The name goes into shell text, so only plain command names pass: they need
// no more than single quotes to stay one literal word, and none reads as an
// option or a path.
bool isPlainCommandName(const QString& name)
{
    if (name.isEmpty() || name.front() == u'.' || name.front() == u'-')
        return false;
    return std::ranges::all_of(name, [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
               c == u'_' || c == u'+' || c == u'-';
    });
}

} // namespace

QString loginShell()
{
    passwd entry{};
    passwd* result = nullptr;
    std::vector<char> buffer(16 * 1024);
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (result && result->pw_shell) {
        const QString shell = QFile::decodeName(result->pw_shell);
        if (isExecutableFile(shell))
            return shell;
    }
    const QString bash = QStringLiteral("/bin/bash");
    return isExecutableFile(bash) ? bash : QStringLiteral("/bin/sh");
}

namespace {

QString trimSpacesAndTabs(const QString& line)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && blank(line[start]))
        ++start;
    while (end > start && blank(line[end - 1]))
        --end;
    return line.sliced(start, end - start);
}

// The search itself, without the cache: the login shell first (a login,
// interactive shell reads the profile and start-up files that set the user's
// PATH), then the usual folders.
std::optional<QString> searchLoginShell(const QString& name)
{
    const QString word = u'\'' + name + u'\'';
    const QString command = QStringLiteral("command -v %1; whence -p %1 2>/dev/null; type -P %1 2>/dev/null").arg(word);
    const auto answer =
        run(loginShell(), {.arguments = {QStringLiteral("-l"), QStringLiteral("-i"), QStringLiteral("-c"), command},
                           .limit = shellLimit});
    if (answer) {
        if (auto path = lastExecutablePath(answer->stdout))
            return path;
    }
    for (const QString& folder : usualFolders()) {
        const QString candidate = folder + u'/' + name;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> lastExecutablePath(const QString& output)
{
    const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString candidate = trimSpacesAndTabs(*line);
        if (candidate.startsWith(u'/') && isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> locate(const QString& name, const QDateTime& now)
{
    if (!isPlainCommandName(name)) {
        qCWarning(lcTools) << "Refused to look up" << name << "because it is not a plain command name";
        return std::nullopt;
    }
    Cache& shared = cache();
    {
        std::lock_guard guard(shared.lock);
        if (const auto known = shared.known.constFind(name); known != shared.known.cend()) {
            if (const auto* found = std::get_if<Found>(&*known); found && isExecutableFile(found->path))
                return found->path;
            if (const auto* missing = std::get_if<Missing>(&*known);
                missing && missing->since.msecsTo(now) < missRememberedMs)
                return std::nullopt;
        }
    }
    auto path = searchLoginShell(name);
    {
        std::lock_guard guard(shared.lock);
        shared.known.insert(name, path ? Known(Found{*path}) : Known(Missing{now}));
    }
    return path;
}

QString loginShellName()
{
    return loginShell().section(u'/', -1);
}

QStringList usualFolders()
{
    const QString home = QDir::homePath();
    QStringList expanded;
    for (const QStringView folder : folders)
        expanded.append(folder.startsWith(u'~') ? home + folder.sliced(1).toString() : folder.toString());
    return expanded;
}

QString missingToolMessage(const QString& tool, const QString& ending)
{
    return tool + QStringLiteral(" wasn't found on your ") + loginShellName() +
           QStringLiteral(" PATH or in the usual folders") + ending;
}

bool isExecutableFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    return ::stat(name.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::access(name.constData(), X_OK) == 0;
}

} // namespace Tools
