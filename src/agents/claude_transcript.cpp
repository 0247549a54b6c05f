/*
 * Rebuilds chat events from the bytes of a saved conversation. Lines with a typed prompt become
 * `you` events; other user and assistant lines go, in file order, through one ClaudeStream that
 * lasts for the call, so state left by one line is there for the next.
 */
#include "agents/claude_transcript.h"

#include "agents/claude_history.h"
#include "agents/claude_stream.h"
#include "agents/transcript_lines.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

QList<AgentEvent> ClaudeTranscript::events(QByteArrayView bytes, qsizetype keep, const QString& root)
{
    ClaudeStream scratch{.root = root};
    QList<AgentEvent> events;
    for (const QByteArrayView line : TranscriptLines::cut(bytes)) {
        const std::optional<QJsonObject> object = TranscriptLines::object(line);
        if (!object || object->value("isSidechain"_L1).toBool())
            continue;
        // Both checks must pass: a user line that promptText leaves empty, such as one of nothing
        // but tags, still goes to the stream below.
        if (ClaudeHistory::userText(*object)) {
            if (const std::optional<QString> prompt = promptText(*object)) {
                events << AgentEvent{.kind = AgentEvent::Kind::you, .text = *prompt};
                continue;
            }
        }
        const QJsonValue type = object->value("type"_L1);
        if (type == "assistant"_L1 || type == "user"_L1)
            events << scratch.handle(line);
    }
    // The outer max handles short transcripts, the inner one a negative `keep`: 700 events with
    // `keep` 600 start at index 100, while 50 events start at 0.
    return events.mid(std::max<qsizetype>(0, events.size() - std::max<qsizetype>(0, keep)));
}

std::optional<QString> ClaudeTranscript::promptText(const QJsonObject& line)
{
    const QJsonValue message = line.value("message"_L1);
    if (!message.isObject())
        return std::nullopt;
    const QJsonValue content = message.toObject().value("content"_L1);
    QString text;
    if (content.isString()) {
        text = content.toString();
    } else if (content.isArray()) {
        QStringList texts;
        for (const QJsonValue& block : content.toArray()) {
            const QJsonValue blockText = block.toObject().value("text"_L1);
            // Blocks opening with `<` are left out here; content that is a plain string does not
            // get this check.
            if (block.toObject().value("type"_L1) == "text"_L1 && blockText.isString() &&
                !blockText.toString().startsWith(u'<'))
                texts << blockText.toString();
        }
        text = texts.join(u'\n');
    } else {
        return std::nullopt;
    }
    // Removes just the opening and closing tags; the text pasted between them stays in the prompt.
    static const QRegularExpression pastedTag(u"</?pasted_content[^>]*>"_s);
    text = text.remove(pastedTag).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}
