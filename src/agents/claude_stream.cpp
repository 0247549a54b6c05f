/*
 * Translates between the agent's JSON lines and the chat's events. `handle` parses one line, picks
 * a branch by its "type" and returns the events to show, with an empty list for lines it has no
 * use for. A permission request is held in `asking` until `respond` builds the answer and moves
 * its id to `answered`, or until the turn's result clears it. Outgoing lines are only built here:
 * they are returned to the caller or, for an automatic refusal, added to `replies`.
 */
#include "agents/claude_stream.h"

#include "agents/transcript_lines.h"
#include "platform/json_writer.h"

#include <QJsonArray>
#include <QUuid>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype toolTextLimit = 500;
constexpr qsizetype resultTextLimit = 8000;
// What the chat shows of one reply; a runaway reply would stall every paint.
constexpr qsizetype claudeTextLimit = 100000;

// The text's first `limit` characters, with an ellipsis on a line of its own
// when that is not all of it.
QString shownPart(const QString& text, qsizetype limit)
{
    // The kept part is shorter only when something was cut, so comparing sizes is enough. With a
    // limit of 5, "abcdefg" becomes "abcde", a line break and the ellipsis, while "abcde" stays as
    // it is.
    const QString kept = TranscriptLines::firstCharacters(text, limit);
    return kept.size() == text.size() ? text : kept + u"\n\u2026"_s;
}

// The compact layout keeps a message on one line, as a stream read line by line needs. Null
// members are kept so that a tool's input can go back with them. If writing fails the result is
// empty, which callers can test for.
QByteArray compactStreamJson(const QJsonValue& value)
{
    return JsonWriter::write(value, {.layout = JsonWriter::Layout::Compact,
                                     .slashes = JsonWriter::Slashes::Plain,
                                     .nullMembers = JsonWriter::NullMembers::Keep})
        .value_or(QByteArray());
}

// A missing member and one of another type both give nothing, so callers can tell them from an
// empty string.
std::optional<QString> stringMember(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// The array's elements when every one is an object; nothing otherwise.
std::optional<QList<QJsonObject>> objectArray(const QJsonValue& value)
{
    // All or nothing: a single element that is not an object discards the whole list. An empty
    // array still gives an empty list, which differs from no list.
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> objects;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject())
            return std::nullopt;
        objects << element.toObject();
    }
    return objects;
}

// Only the question text is required. Options without a label are skipped, and a "multiSelect"
// that is not a boolean leaves the default in place.
std::optional<AgentQuestion> streamQuestion(const QJsonObject& object)
{
    const std::optional<QString> text = stringMember(object, "question"_L1);
    if (!text)
        return std::nullopt;
    AgentQuestion question{.question = *text, .header = stringMember(object, "header"_L1)};
    for (const QJsonObject& option : objectArray(object.value("options"_L1)).value_or(QList<QJsonObject>())) {
        if (const std::optional<QString> label = stringMember(option, "label"_L1))
            question.options << AgentOption{*label, stringMember(option, "description"_L1)};
    }
    if (const QJsonValue multiple = object.value("multiSelect"_L1); multiple.isBool())
        question.multiSelect = multiple.toBool();
    return question;
}

// Anything but an object counts as empty input, so `describe` and `questions` need no case for it.
QJsonObject inputOf(const QJsonValue& value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

std::optional<QString> lowerCased(const std::optional<QString>& text)
{
    return text ? std::optional(text->toLower()) : std::nullopt;
}

std::optional<AgentEvent> toolResultEvent(const QJsonObject& block)
{
    if (block.value("type"_L1) != "tool_result"_L1)
        return std::nullopt;
    const QJsonValue failed = block.value("is_error"_L1);
    // The id here is the "tool_use_id", which matches the "id" of the earlier tool event, so a
    // result can be joined to its call. Only a literal true counts as failed.
    return AgentEvent{.kind = AgentEvent::Kind::result,
                      .text = ClaudeStream::resultText(block.value("content"_L1)),
                      .id = stringMember(block, "tool_use_id"_L1),
                      .failed = failed.isBool() && failed.toBool()};
}

AgentEvent statusEvent(AgentSessionStatus status)
{
    return AgentEvent{.kind = AgentEvent::Kind::status, .status = status};
}

AgentEvent noteEvent(const QString& text)
{
    return AgentEvent{.kind = AgentEvent::Kind::note, .text = text};
}

} // namespace

QList<AgentEvent> ClaudeStream::handle(QByteArrayView line)
{
    const std::optional<QJsonObject> object = TranscriptLines::object(line);
    if (!object || object->isEmpty())
        return {};
    const std::optional<QString> type = stringMember(*object, "type"_L1);
    if (!type)
        return {};
    if (*type == "system"_L1) {
        // The session id is taken from the init line alone; other system lines change nothing and
        // show nothing.
        if (object->value("subtype"_L1) == "init"_L1)
            if (const std::optional<QString> id = stringMember(*object, "session_id"_L1))
                claudeID = id;
        return {};
    }
    if (*type == "assistant"_L1 || *type == "user"_L1) {
        const QJsonValue message = object->value("message"_L1);
        // Content that is a plain string is not an array of objects, so such a message gives no
        // events.
        const std::optional<QList<QJsonObject>> blocks =
            message.isObject() ? objectArray(message.toObject().value("content"_L1)) : std::nullopt;
        QList<AgentEvent> events;
        for (const QJsonObject& block : blocks.value_or(QList<QJsonObject>())) {
            // Text and tool calls come in assistant lines, tool results in user lines, so the type
            // of the line decides how its blocks are read.
            const std::optional<AgentEvent> event =
                *type == "assistant"_L1 ? assistantEvent(block) : toolResultEvent(block);
            if (event)
                events << *event;
        }
        return events;
    }
    if (*type == "control_request"_L1)
        return permissionRequest(*object);
    if (*type == "result"_L1)
        return result(*object);
    return {};
}

std::optional<AgentEvent> ClaudeStream::assistantEvent(const QJsonObject& block) const
{
    const QJsonValue type = block.value("type"_L1);
    if (type == "text"_L1) {
        const std::optional<QString> text = stringMember(block, "text"_L1);
        // Trimming serves only the test for blank text; the text shown keeps its own spacing.
        if (!text || text->trimmed().isEmpty())
            return std::nullopt;
        return AgentEvent{.kind = AgentEvent::Kind::claude, .text = shownPart(*text, claudeTextLimit)};
    }
    if (type == "tool_use"_L1)
        return AgentEvent{.kind = AgentEvent::Kind::tool,
                          .text = describe(inputOf(block.value("input"_L1)), root),
                          .id = stringMember(block, "id"_L1),
                          .name = lowerCased(stringMember(block, "name"_L1))};
    return std::nullopt;
}

QList<AgentEvent> ClaudeStream::permissionRequest(const QJsonObject& line)
{
    const QJsonValue requestValue = line.value("request"_L1);
    const std::optional<QString> requestID = stringMember(line, "request_id"_L1);
    // Without an id there is nothing to address an answer to, so such a request gets no card.
    if (!requestValue.isObject() || !requestID)
        return {};
    const QJsonObject request = requestValue.toObject();
    if (request.value("subtype"_L1) != "can_use_tool"_L1)
        return {};
    // Asked again while its card is up: the one card answers both.
    if (asking.contains(*requestID))
        return {};
    // An id that was answered cannot be answered again: the agent would wait
    // for ever, so it is told no at once.
    if (answered.contains(*requestID)) {
        // Queued rather than returned, since the return value carries only events for the chat.
        replies << response(*requestID, {{"behavior"_L1, "deny"_L1},
                                         {"message"_L1, u"This request was already answered."_s}});
        return {noteEvent(u"Claude asked again about a request already answered; Tavrin said no."_s)};
    }
    const QJsonObject input = inputOf(request.value("input"_L1));
    const QByteArray stored = compactStreamJson(input);
    // Kept because an approval must send the input back. If it could not be written, "{}" stands
    // in, so the entry still parses as an object in `respond`.
    asking.insert(*requestID, stored.isEmpty() ? QByteArray("{}") : stored);
    // Two events: the card with its request id, which `respond` later needs, and the switch to
    // waiting.
    return {AgentEvent{.kind = AgentEvent::Kind::ask,
                       .text = describe(input, root),
                       .id = stringMember(request, "tool_use_id"_L1),
                       .name = lowerCased(stringMember(request, "tool_name"_L1)),
                       .request = *requestID,
                       .questions = questions(input)},
            statusEvent(AgentSessionStatus::waiting)};
}

// Ends the turn. A requested stop is checked before the error flag, so an interrupted turn
// reported as an error reads "Stopped." and not as a failure. The flag is reset here and so covers
// one result only.
QList<AgentEvent> ClaudeStream::result(const QJsonObject& line)
{
    QList<AgentEvent> events;
    if (isStopping) {
        isStopping = false;
        events << noteEvent(u"Stopped."_s);
    } else if (const QJsonValue failed = line.value("is_error"_L1); failed.isBool() && failed.toBool()) {
        const std::optional<QString> text = stringMember(line, "result"_L1);
        events << noteEvent(text && !text->isEmpty() ? *text : u"Claude stopped with an error."_s);
    }
    // Requests left open end with their turn, and a later `respond` to one returns nothing. Their
    // ids do not enter `answered`, so the same id asked again would get a new card.
    asking.clear();
    events << statusEvent(AgentSessionStatus::idle);
    return events;
}

std::optional<QByteArray> ClaudeStream::respond(const QString& request, Approval approval,
                                                const std::optional<QMap<QString, QString>>& answers)
{
    // Nothing is returned for an id that is unknown, already answered or cleared by the turn's
    // end, so a second click on a card produces no second answer.
    const auto found = asking.constFind(request);
    if (found == asking.cend())
        return std::nullopt;
    // Parsed before the erase, which invalidates `found`.
    const std::optional<QJsonObject> stored = TranscriptLines::object(*found);
    asking.erase(found);
    answered.insert(request);
    QJsonObject decision;
    if (approval == Approval::allow) {
        QJsonObject input = stored.value_or(QJsonObject());
        if (answers) {
            QJsonObject given;
            for (auto answer = answers->cbegin(); answer != answers->cend(); ++answer)
                given.insert(answer.key(), answer.value());
            // The answers are added beside the original members: input {"questions": [...]}
            // answered with "Which?" and "Red" goes back as {"questions": [...], "answers":
            // {"Which?": "Red"}}.
            input.insert("answers"_L1, given);
        }
        decision = {{"behavior"_L1, "allow"_L1}, {"updatedInput"_L1, input}};
    } else {
        // On a refusal the content of `answers` is not sent; its presence only selects the
        // wording.
        decision = {{"behavior"_L1, "deny"_L1}, {"message"_L1, answers ? u"Not answered."_s : u"Denied."_s}};
    }
    return response(request, decision);
}

// The outer "success" says that the request was handled, and a refusal carries it too. The actual
// verdict is the "behavior" inside `decision`.
QByteArray ClaudeStream::response(const QString& request, const QJsonObject& decision)
{
    return compactStreamJson(QJsonObject{
        {"type"_L1, "control_response"_L1},
        {"response"_L1,
         QJsonObject{{"subtype"_L1, "success"_L1}, {"request_id"_L1, request}, {"response"_L1, decision}}}});
}

// Each call makes a new id, so two interrupts are distinct requests. `isStopping` is not touched
// here, yet it is what makes `result` say "Stopped."
QByteArray ClaudeStream::interruptRequest()
{
    return compactStreamJson(
        QJsonObject{{"type"_L1, "control_request"_L1},
                    {"request_id"_L1, QUuid::createUuid().toString(QUuid::WithoutBraces).toLower()},
                    {"request"_L1, QJsonObject{{"subtype"_L1, "interrupt"_L1}}}});
}

QByteArray ClaudeStream::userMessage(const QString& text, const QList<AgentAttachment>& attachments)
{
    // Without attachments the content stays a plain string; with them it becomes an array of
    // blocks.
    QJsonValue content = text;
    if (!attachments.isEmpty()) {
        QJsonArray blocks;
        QStringList files;
        for (const AgentAttachment& attachment : attachments) {
            if (!attachment.picture) {
                // Files that are not pictures are named by path only; their contents are not sent.
                files << u"- "_s + attachment.path;
                continue;
            }
            blocks.append(QJsonObject{
                {"type"_L1, "image"_L1},
                {"source"_L1, QJsonObject{{"type"_L1, "base64"_L1},
                                          {"media_type"_L1, attachment.picture->mediaType},
                                          {"data"_L1, QString::fromLatin1(attachment.picture->bytes.toBase64())}}}});
        }
        QStringList body;
        if (!text.isEmpty())
            body << text;
        if (!files.isEmpty())
            body << u"Attached files:\n"_s + files.join(u'\n');
        // Follows the picture blocks. The text "Look" with the file /a/b.txt gives "Look", a blank
        // line, "Attached files:" and "- /a/b.txt". With pictures alone and no text this block is
        // left out.
        if (!body.isEmpty())
            blocks.append(QJsonObject{{"type"_L1, "text"_L1}, {"text"_L1, body.join(u"\n\n"_s)}});
        content = blocks;
    }
    return compactStreamJson(QJsonObject{{"type"_L1, "user"_L1},
                                         {"message"_L1, QJsonObject{{"role"_L1, "user"_L1}, {"content"_L1, content}}}});
}

QString ClaudeStream::describe(const QJsonObject& input, const QString& root)
{
    // Questions go first, as their input would otherwise fall through to the keys below or to raw
    // JSON.
    if (const std::optional<QList<AgentQuestion>> asked = questions(input)) {
        QStringList texts;
        for (const AgentQuestion& question : *asked)
            texts << question.question;
        return texts.join(u'\n');
    }
    // The order is the priority, and the first non-empty string wins: input with the command "ls"
    // and the description "List files" is described as "ls".
    static const std::array keys = {"command"_L1, "file_path"_L1, "notebook_path"_L1, "path"_L1,  "pattern"_L1,
                                    "query"_L1,   "url"_L1,       "description"_L1,   "prompt"_L1};
    for (QLatin1StringView key : keys) {
        const std::optional<QString> value = stringMember(input, key);
        if (!value || value->isEmpty())
            continue;
        // The slash keeps a sibling from matching: with root /a/app, /a/app/src/x.cpp becomes
        // src/x.cpp, while /a/app2/x.cpp stays whole.
        const QString prefix = root + u'/';
        const bool below = !root.isEmpty() && value->startsWith(prefix);
        return TranscriptLines::firstCharacters(below ? value->sliced(prefix.size()) : *value, toolTextLimit);
    }
    // No known key held text, so the input itself is shown as JSON, cut at the same limit and
    // without an ellipsis.
    return TranscriptLines::firstCharacters(QString::fromUtf8(compactStreamJson(input)), toolTextLimit);
}

std::optional<QList<AgentQuestion>> ClaudeStream::questions(const QJsonObject& input)
{
    QList<AgentQuestion> found;
    for (const QJsonObject& element : objectArray(input.value("questions"_L1)).value_or(QList<QJsonObject>()))
        if (const std::optional<AgentQuestion> question = streamQuestion(element))
            found << *question;
    // Never an empty list: `describe` takes any list as a sign that the tool asks questions.
    return found.isEmpty() ? std::nullopt : std::optional(found);
}

QString ClaudeStream::resultText(const QJsonValue& content)
{
    // Content is either a string or a list of blocks. Blocks of other types, such as images, are
    // left out, and content of any other shape gives empty text.
    QString text;
    if (content.isString()) {
        text = content.toString();
    } else if (const std::optional<QList<QJsonObject>> blocks = objectArray(content)) {
        QStringList texts;
        for (const QJsonObject& block : *blocks)
            if (block.value("type"_L1) == "text"_L1)
                if (const std::optional<QString> blockText = stringMember(block, "text"_L1))
                    texts << *blockText;
        text = texts.join(u'\n');
    }
    return shownPart(text, resultTextLimit);
}
