/*
 * Builds the command for a checkout's dev server. of() reads the package file and looks for
 * lockfiles on disk, then hands both to read(), which touches no files and picks the tool, the run
 * arguments and the host flags. command() and shellLine() render the finished plan, the first for
 * showing and the second for a shell.
 */
#include "relay/dev_plan.h"

#include "platform/json_reader.h"
#include "text/blanks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <array>

namespace MacLink {

namespace {

// Checked in this order: the first lockfile present names the tool.
constexpr std::array lockfileTools{
    std::pair{u"pnpm-lock.yaml", u"pnpm"},
    std::pair{u"yarn.lock", u"yarn"},
    std::pair{u"bun.lockb", u"bun"},
    std::pair{u"bun.lock", u"bun"},
};

// Inside single quotes a shell treats nothing as special but the closing quote, so each quote in
// the word closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
QString singleQuoted(const QString& word)
{
    QString quoted = word;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

} // namespace

QString DevPlan::command() const
{
    return (QStringList{tool} + arguments).join(u' ');
}

QString DevPlan::shellLine() const
{
    QStringList words{QStringLiteral("exec")};
    for (const QString& word : QStringList{tool} + arguments)
        words.append(singleQuoted(word));
    return words.join(u' ');
}

QStringList DevPlan::commandWords(const QString& script)
{
    QStringList words;
    QString word;
    for (const QChar character : script.toLower()) {
        if (character == u' ' || character == u'&' || character == u';') {
            // Separators in a row give no empty words: "a && b" yields just a and b.
            if (!word.isEmpty())
                words.append(std::exchange(word, {}));
            continue;
        }
        word.append(character);
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

QStringList DevPlan::hostArguments(const QString& script, const QString& host)
{
    // Whole words are compared, so "next dev" matches but "nextra dev" does not. next is tried
    // first and wins when a script names several servers.
    const QStringList words = commandWords(script);
    if (words.contains(u"next"))
        return {QStringLiteral("-H"), host};
    for (const char16_t* server : {u"vite", u"astro", u"nuxt", u"nuxi"})
        if (words.contains(QStringView(server)))
            return {QStringLiteral("--host"), host};
    return {};
}

std::optional<DevPlan> DevPlan::read(const QByteArray& packageFile, const QSet<QString>& lockfiles,
                                     const QString& host)
{
    // When no object can be read an empty one stands in, and the absent dev script then ends the
    // call.
    const QJsonObject package = JsonReader::object(packageFile).value_or(QJsonObject());
    const QJsonValue dev = package.value(u"scripts").toObject().value(u"dev");
    if (!dev.isString() || Blanks::trimmed(dev.toString()).isEmpty())
        return std::nullopt;
    DevPlan plan{.tool = QStringLiteral("npm"), .arguments = {QStringLiteral("run"), QStringLiteral("dev")}};
    for (const auto& [lockfile, tool] : lockfileTools)
        if (lockfiles.contains(QString::fromUtf16(lockfile))) {
            plan.tool = QString::fromUtf16(tool);
            break;
        }
    const QStringList flags = hostArguments(dev.toString(), host);
    // npm keeps flags for itself unless they follow "--": a vite script on host H gives npm run
    // dev -- --host H, while pnpm gets run dev --host H.
    if (!flags.isEmpty() && plan.tool == u"npm")
        plan.arguments.append(QStringLiteral("--"));
    plan.arguments += flags;
    return plan;
}

std::optional<DevPlan> DevPlan::of(const QString& folder, const QString& host)
{
    QFile package(QDir(folder).filePath(QStringLiteral("package.json")));
    if (!package.open(QIODevice::ReadOnly))
        return std::nullopt;
    QSet<QString> lockfiles;
    for (const auto& [lockfile, tool] : lockfileTools) {
        const QString name = QString::fromUtf16(lockfile);
        // Any kind of entry counts, a dangling link too.
        if (QFileInfo(QDir(folder).filePath(name)).isSymLink() || QFileInfo::exists(QDir(folder).filePath(name)))
            lockfiles.insert(name);
    }
    return read(package.readAll(), lockfiles, host);
}

} // namespace MacLink
