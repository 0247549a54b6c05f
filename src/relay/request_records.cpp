/*
 * Turns the JSON of a phone's requests into typed records. The fromJson functions share one
 * course: wrap the value in a RecordFields, read each member by its key, then pass the filled
 * record to result(). A single read hands back a plain value, so a failed one shows only in what
 * result() returns, and a record must not be used before that call. Only the form is judged here:
 * whether a checkout is offered, a session exists or a path may be touched is left to the code
 * that takes the record.
 */
#include "relay/request_records.h"

#include "relay/case_names.h"
#include "relay/record_fields.h"

#include <array>

namespace MacLink {

// Serves tree, preview, history and pull request requests alike, since those names are aliases of
// this one type. A field added here becomes part of all four.
std::expected<CheckoutRequest, LinkError> CheckoutRequest::fromJson(const QJsonValue& value)
{
    RecordFields fields(value);
    CheckoutRequest request{.checkout = fields.text(QStringLiteral("checkout"))};
    return fields.result(std::move(request));
}

// Writes the same key that fromJson reads, so the two must change together.
QJsonObject SessionRef::toJson() const
{
    return {{QStringLiteral("session"), session}};
}

std::expected<SessionRef, LinkError> SessionRef::fromJson(const QJsonValue& value)
{
    RecordFields fields(value);
    SessionRef ref{.session = fields.text(QStringLiteral("session"))};
    return fields.result(std::move(ref));
}

std::expected<ReadRequest, LinkError> ReadRequest::fromJson(const QJsonValue& value)
{
    RecordFields fields(value);
    ReadRequest request;
    request.checkout = fields.text(QStringLiteral("checkout"));
    request.path = fields.text(QStringLiteral("path"));
    return fields.result(std::move(request));
}

// All four fields are required. The expected hash is only carried along: comparing it with the
// file's present text is up to whoever saves.
std::expected<SaveRequest, LinkError> SaveRequest::fromJson(const QJsonValue& value)
{
    RecordFields fields(value);
    SaveRequest request;
    request.checkout = fields.text(QStringLiteral("checkout"));
    request.path = fields.text(QStringLiteral("path"));
    request.text = fields.text(QStringLiteral("text"));
    request.expected = fields.text(QStringLiteral("expected"));
    return fields.result(std::move(request));
}

std::optional<FileActionRequest::Action> FileActionRequest::actionFromText(const QString& text)
{
    // The order follows the enumerators, so that a name's position is its action's value: "rename"
    // stands at 3, as Action::rename does. The header's fileActionNames holds the same spellings.
    static constexpr std::array<const char*, 5> names{"newFile", "newFolder", "duplicate", "rename", "trash"};
    // trash is 4, so five names are needed. This catches a name added or dropped, and an
    // enumerator put in before trash, but not two names swapped or an enumerator added after
    // trash.
    static_assert(names.size() == std::size_t(Action::trash) + 1);
    return caseNamed<Action>(names, text);
}

std::expected<FileActionRequest, LinkError> FileActionRequest::fromJson(const QJsonValue& value)
{
    RecordFields fields(value);
    FileActionRequest request;
    request.checkout = fields.text(QStringLiteral("checkout"));
    request.action = fields.choice(QStringLiteral("action"), &FileActionRequest::actionFromText);
    request.path = fields.text(QStringLiteral("path"));
    // Optional for every action: a rename that carries no name still reads, so the code that runs
    // the action has to check for it.
    request.name = fields.optionalText(QStringLiteral("name"));
    return fields.result(std::move(request));
}

std::expected<StartSession, LinkError> StartSession::fromJson(const QJsonValue& value)
{
    RecordFields fields(value);
    StartSession request;
    request.checkout = fields.text(QStringLiteral("checkout"));
    request.prompt = fields.text(QStringLiteral("prompt"));
    // Stays empty when the phone sends none, which keeps a fresh start apart from one that names
    // something to resume.
    request.resume = fields.optionalText(QStringLiteral("resume"));
    return fields.result(std::move(request));
}

std::expected<EventsRequest, LinkError> EventsRequest::fromJson(const QJsonValue& value)
{
    RecordFields fields(value);
    EventsRequest request;
    request.session = fields.text(QStringLiteral("session"));
    // Required, although the member starts at 0: a phone that wants events from the beginning has
    // to send a number. It is not compared with the session's events here.
    request.after = fields.integer(QStringLiteral("after"));
    return fields.result(std::move(request));
}

std::expected<Attachment, LinkError> Attachment::fromJson(const QJsonValue& value)
{
    RecordFields fields(value);
    Attachment attachment;
    attachment.name = fields.text(QStringLiteral("name"));
    // Read as bytes, not text, so the record holds the content itself and not its JSON spelling.
    attachment.data = fields.bytes(QStringLiteral("data"));
    return fields.result(std::move(attachment));
}

std::expected<MessageRequest, LinkError> MessageRequest::fromJson(const QJsonValue& value)
{
    RecordFields fields(value);
    MessageRequest request;
    request.session = fields.text(QStringLiteral("session"));
    request.text = fields.text(QStringLiteral("text"));
    request.attachments = fields.optionalRecords<Attachment>(QStringLiteral("attachments"));
    return fields.result(std::move(request));
}

std::expected<AnswerRequest, LinkError> AnswerRequest::fromJson(const QJsonValue& value)
{
    RecordFields fields(value);
    AnswerRequest request;
    request.session = fields.text(QStringLiteral("session"));
    request.request = fields.text(QStringLiteral("request"));
    request.allow = fields.boolean(QStringLiteral("allow"));
    // Read whether allow is true or false; no rule ties the two together here.
    request.answers = fields.optionalTextMap(QStringLiteral("answers"));
    return fields.result(std::move(request));
}

std::expected<OpenConversation, LinkError> OpenConversation::fromJson(const QJsonValue& value)
{
    RecordFields fields(value);
    OpenConversation request;
    request.checkout = fields.text(QStringLiteral("checkout"));
    request.conversation = fields.text(QStringLiteral("conversation"));
    request.title = fields.optionalText(QStringLiteral("title"));
    return fields.result(std::move(request));
}

std::expected<SearchRequest, LinkError> SearchRequest::fromJson(const QJsonValue& value)
{
    RecordFields fields(value);
    SearchRequest request;
    request.checkout = fields.text(QStringLiteral("checkout"));
    request.query = fields.text(QStringLiteral("query"));
    // The three reads replace the members' false initialisers, so a false in a record that was
    // read was sent by the phone.
    request.matchCase = fields.boolean(QStringLiteral("matchCase"));
    request.wholeWord = fields.boolean(QStringLiteral("wholeWord"));
    request.regex = fields.boolean(QStringLiteral("regex"));
    return fields.result(std::move(request));
}

std::expected<HandToAgent, LinkError> HandToAgent::fromJson(const QJsonValue& value)
{
    RecordFields fields(value);
    HandToAgent request;
    request.task = fields.text(QStringLiteral("task"));
    request.title = fields.optionalText(QStringLiteral("title"));
    return fields.result(std::move(request));
}

} // namespace MacLink
