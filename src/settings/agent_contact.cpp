#include "settings/agent_contact.h"

#include "settings/ago_text.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace AgentContact {
namespace {

// A word the shell takes as it stands: quoted only when it has anything
// beside letters, digits and the path's usual marks.
QString shellWord(const QString& text)
{
    const bool plain = !text.isEmpty() && std::ranges::all_of(text, [](QChar c) {
        return c.isLetterOrNumber() || QStringView(u"/._-+").contains(c);
    });
    if (plain)
        return text;
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

// The path as a JSON string, quotes included.
QString jsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.sliced(1, array.size() - 2));
}

} // namespace

QString relativeText(const QDateTime& since, const QDateTime& now)
{
    const qint64 seconds = since.secsTo(now);
    if (seconds < 90)
        return QStringLiteral("just now");
    return agoText(seconds);
}

QString line(const std::optional<AgentEndpoint>& endpoint, const std::optional<QDateTime>& lastContact,
             const QDateTime& now)
{
    if (!endpoint)
        return QStringLiteral("Not listening yet \u2014 reopen this window in a moment.");
    if (!lastContact)
        return QStringLiteral("Waiting \u2014 nothing has connected yet. Ask Claude to list your projects.");
    return QStringLiteral("Last used %1.").arg(relativeText(*lastContact, now));
}

QString claudeCodeCommand(const QString& path)
{
    return QStringLiteral("claude mcp add -s user tavrin -- %1 --mcp").arg(shellWord(path));
}

QString desktopSnippet(const QString& path)
{
    return QStringLiteral("{\n  \"mcpServers\": {\n    \"tavrin\": {\n      \"command\": %1,\n      \"args\": "
                          "[\"--mcp\"]\n    }\n  }\n}")
        .arg(jsonString(path));
}

} // namespace AgentContact
