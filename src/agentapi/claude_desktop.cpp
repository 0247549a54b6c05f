/*
 * Finds the Claude desktop app's settings file, tells whether the bench's entry stands in it with
 * the expected command, and writes that entry. The file is read afresh on each call and nothing is
 * kept between calls, so an edit made elsewhere shows the next time. state() only reads, while
 * add() merges the entry into the parsed settings and replaces the file as a whole.
 */
#include "agentapi/claude_desktop.h"

#include "platform/atomic_write_batch.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>

#include <optional>

namespace {

const QString serversKey = QStringLiteral("mcpServers");
const QString entryKey = QStringLiteral("tavrin");
const QString mcpArgument = QStringLiteral("--mcp");

// The file's bytes; absent when it cannot be read (a missing file included).
std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

namespace ClaudeDesktop {

QString configPath()
{
    // The generic location has no folder of this application in it; on Linux it is
    // XDG_CONFIG_HOME, or ~/.config where that is unset.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Claude/claude_desktop_config.json");
}

Install locate()
{
    if (QFileInfo(QFileInfo(configPath()).path()).isDir())
        return Install::present;
    return QStandardPaths::locate(QStandardPaths::ApplicationsLocation,
                                  QStringLiteral("com.anthropic.claudefordesktop.desktop"))
                   .isEmpty()
               ? Install::absent
               : Install::present;
}

State state(const QString& command, const QString& config, Install install)
{
    // A settings file that exists outweighs an absent install, so an entry in it is still
    // reported.
    if (install == Install::absent && !QFileInfo::exists(config))
        return State::of(State::Kind::notInstalled);
    const auto bytes = readFile(config);
    // An empty file counts as one without the entry, not as broken; add() likewise starts it from
    // an empty object.
    if (!bytes || bytes->isEmpty())
        return State::of(State::Kind::notAdded);
    const auto settings = JsonReader::object(*bytes);
    if (!settings)
        return State::of(State::Kind::unreadable);
    const QJsonValue servers = settings->value(serversKey);
    if (!servers.isObject())
        return State::of(State::Kind::notAdded);
    const QJsonValue entry = servers.toObject().value(entryKey);
    if (!entry.isObject())
        return State::of(State::Kind::notAdded);

    const QJsonValue entryCommand = entry.toObject().value(QStringLiteral("command"));
    const QString given = entryCommand.isString() ? entryCommand.toString() : QString();
    QStringList arguments;
    const QJsonValue args = entry.toObject().value(QStringLiteral("args"));
    // A list with anything but strings is cleared, so it cannot match: ["--mcp"] does, ["--mcp",
    // 1] ends empty and counts as pointing elsewhere.
    for (const QJsonValue& argument : args.toArray()) {
        if (!argument.isString()) {
            arguments.clear();
            break;
        }
        arguments += argument.toString();
    }
    // The comparison is exact, so the same executable under another spelling of its path also
    // points elsewhere.
    if (given == command && arguments == QStringList{mcpArgument})
        return State::of(State::Kind::added);
    return State::pointsElsewhere(given);
}

std::expected<void, Problem> add(const QString& command, const QString& config)
{
    QJsonObject settings;
    if (const auto bytes = readFile(config); bytes && !bytes->isEmpty()) {
        const auto parsed = JsonReader::object(*bytes);
        if (!parsed)
            return std::unexpected(
                Problem{QStringLiteral("Claude Desktop's settings file isn't valid JSON, so Tavrin left it alone.")});
        settings = *parsed;
    }
    QJsonObject servers = settings.value(serversKey).toObject();
    // insert() replaces an entry of the same name as a whole, which is how one that points
    // elsewhere is repaired.
    servers.insert(
        entryKey, QJsonObject{{QStringLiteral("command"), command}, {QStringLiteral("args"), QJsonArray{mcpArgument}}});
    // `servers` is a copy, so without this the new entry would not reach the settings that are
    // written.
    settings.insert(serversKey, servers);

    // Keep null members: they are the desktop app's values, not ours.
    const auto written = JsonWriter::write(settings, {.layout = JsonWriter::Layout::Pretty,
                                                      .slashes = JsonWriter::Slashes::Plain,
                                                      .nullMembers = JsonWriter::NullMembers::Keep});
    if (!written)
        return std::unexpected(Problem{written.error().message()});
    // The new text is complete before the disk is touched, so a failure up to here leaves the old
    // file as it was.
    const QString folder = QFileInfo(config).path();
    if (!QDir().mkpath(folder))
        return std::unexpected(Problem{QStringLiteral("Could not create the folder %1.").arg(folder)});
    if (auto replaced = AtomicWriteBatch::replace(QFile::encodeName(config), *written); !replaced)
        return std::unexpected(Problem{replaced.error()});
    return {};
}

} // namespace ClaudeDesktop
