#include "agents/hook_settings.h"

#include "agents/branch_guard.h"
#include "code/workspace/agent_signal.h"
#include "code/workspace/text_file.h"
#include "platform/json_writer.h"
#include "terminal/shell_word.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <array>

namespace {

QJsonObject hookEntry(const QString& command, int timeout)
{
    return {{QStringLiteral("type"), QStringLiteral("command")},
            {QStringLiteral("command"), command},
            {QStringLiteral("timeout"), timeout}};
}

struct Hook {
    QString event;
    QString matcher;
    QJsonObject entry;
};

// A guard that cannot run at all (its file gone or unreadable) refuses the
// command rather than letting it through unguarded: the agent's hook runner
// lets every status but 2 pass.
QString guardCommand(const QString& guardPath)
{
    const QString path = ShellWord::quoted(guardPath);
    return QStringLiteral("[ -r ") + path + QStringLiteral(" ] && /bin/sh ") + path +
           QStringLiteral(" || { status=$?; [ \"$status\" -eq 2 ] || echo \"Tavrin's branch guard could not run "
                          "(status $status), so this command is refused.\" >&2; exit 2; }");
}

std::array<Hook, 4> hooks(const QString& guardPath)
{
    return {Hook{QStringLiteral("UserPromptSubmit"), QString(),
                 hookEntry(QStringLiteral("cat \"$TAVRIN_ACTIVE_FILE\" 2>/dev/null || true"), 5)},
            Hook{QStringLiteral("PreToolUse"), QStringLiteral("Bash"), hookEntry(guardCommand(guardPath), 10)},
            Hook{QStringLiteral("Stop"), QString(), AgentSignal::hookCommand(AgentSignal::Kind::finished)},
            Hook{QStringLiteral("Notification"), QStringLiteral("permission_prompt|elicitation_dialog"),
                 AgentSignal::hookCommand(AgentSignal::Kind::asking)}};
}

// The app's own entries, of this version or an older one: they name the
// agent's files or the guard script.
bool isOwnEntry(const QJsonValue& entry)
{
    const QString command = entry.toObject().value(QStringLiteral("command")).toString();
    return command.contains(QStringLiteral("TAVRIN_ACTIVE_FILE")) ||
           command.contains(QStringLiteral("TAVRIN_AGENT_STATE")) ||
           command.contains(QStringLiteral("tavrin-branch-guard.sh"));
}

// The event's groups without the app's entries; a group left with no entry
// goes, anything that is not a group stays as the user wrote it.
QJsonArray withoutOwnEntries(const QJsonArray& groups)
{
    QJsonArray kept;
    for (const QJsonValue& value : groups) {
        QJsonObject group = value.toObject();
        const QJsonValue entries = group.value(QStringLiteral("hooks"));
        if (!value.isObject() || !entries.isArray()) {
            kept.append(value);
            continue;
        }
        QJsonArray theirs;
        for (const QJsonValue& entry : entries.toArray()) {
            if (!isOwnEntry(entry))
                theirs.append(entry);
        }
        if (theirs.isEmpty())
            continue;
        group.insert(QStringLiteral("hooks"), theirs);
        kept.append(group);
    }
    return kept;
}

} // namespace

QJsonObject AgentSignal::hookCommand(Kind kind)
{
    return hookEntry(QStringLiteral("printf ") + rawValue(kind) +
                         QStringLiteral(" > \"$TAVRIN_AGENT_STATE\" 2>/dev/null || true"),
                     5);
}

QByteArray AgentSignal::hookSettings(const QString& guardPath, const QByteArray& existing)
{
    QJsonObject document = QJsonDocument::fromJson(existing).object();
    const QJsonValue stored = document.value(QStringLiteral("hooks"));
    QJsonObject events = stored.toObject();
    for (const Hook& hook : hooks(guardPath)) {
        QJsonArray groups = withoutOwnEntries(events.value(hook.event).toArray());
        groups.append(
            QJsonObject{{QStringLiteral("matcher"), hook.matcher}, {QStringLiteral("hooks"), QJsonArray{hook.entry}}});
        events.insert(hook.event, groups);
    }
    document.insert(QStringLiteral("hooks"), events);
    // An object of texts and numbers always has a JSON text.
    return JsonWriter::write(document, {.layout = JsonWriter::Layout::Pretty}).value_or(QByteArray());
}

QString AgentSignal::writeHookSettings()
{
    const QString guard = AgentHandoff::writeBranchGuard();
    const QString path = filesFolder() + QStringLiteral("/claude-settings.json");
    QFile file(path);
    const QByteArray existing = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    (void)TextFile::write(QFile::encodeName(path), hookSettings(guard, existing));
    return path;
}
