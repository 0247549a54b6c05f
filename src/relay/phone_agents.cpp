// The session operations of the phone link, from request record to reply.

#include "relay/phone_agents.h"

#include "relay/pairing_records.h"
#include "relay/payload.h"
#include "relay/phone_attachments.h"
#include "relay/phone_hand_off.h"
#include "relay/record_coding.h"
#include "relay/request_dispatcher.h"

#include <QJsonArray>

#include <algorithm>

namespace MacLink {

namespace {

// Keeps the order of `records`. An empty list gives an empty array, which is a successful reply
// and not an error.
template <typename Record> QJsonArray agentRecordArray(const QList<Record>& records)
{
    QJsonArray array;
    for (const Record& record : records)
        array.append(encodeRecord(record));
    return array;
}

// Turns an outcome without a value into a reply: success becomes an encoded `Done` record, and a
// failure passes through with its error unchanged.
std::expected<QJsonValue, LinkError> agentDone(const std::expected<void, LinkError>& outcome)
{
    if (!outcome)
        return std::unexpected(outcome.error());
    return encodeRecord(Done());
}

std::expected<QJsonValue, LinkError> agentSessionRef(const std::expected<QString, LinkError>& session)
{
    if (!session)
        return std::unexpected(session.error());
    return encodeRecord(SessionRef{*session});
}

// Reads the request record, then runs `handle` on it.
template <typename Record, typename Handle>
std::expected<QJsonValue, LinkError> withAgentRecord(const QJsonValue& request, Handle handle)
{
    // A request that doesn't decode ends here with the decoder's error, so `handle` never sees a
    // half-read record and the desk is not touched.
    const auto record = decodeRecord<Record>(request);
    if (!record)
        return std::unexpected(record.error());
    return handle(*record);
}

// Reads the request record and finds its checkout's folder first.
template <typename Record, typename Handle>
std::expected<QJsonValue, LinkError> inAgentCheckout(const QJsonValue& request, const RequestDispatcher& dispatcher,
                                                     Handle handle)
{
    // `handle` is run before `withAgentRecord` returns, which is why capturing `dispatcher` and
    // `handle` by reference is enough. The folder passed on is the id of the checkout the
    // dispatcher found, not the text the phone sent.
    return withAgentRecord<Record>(request, [&](const Record& record) -> std::expected<QJsonValue, LinkError> {
        const auto checkout = dispatcher.checkout(record.checkout);
        if (!checkout)
            return std::unexpected(checkout.error());
        return handle(record, checkout->id);
    });
}

} // namespace

// `opened` must already be unsealed: the payload is read with no key, so a message still sealed
// comes back as `noKey`. Listing sessions returns before that, and its payload may hold anything.
std::expected<QJsonValue, LinkError> PhoneAgents::answer(Op op, const Message& opened,
                                                         const RequestDispatcher& dispatcher)
{
    // Listing the sessions reads no request record.
    if (op == Op::sessions)
        return agentRecordArray(sessions());
    const auto request = openPayload(opened, std::nullopt, requestLimit);
    if (!request)
        return std::unexpected(request.error());
    return answer(op, *request, dispatcher);
}

std::expected<QJsonValue, LinkError> PhoneAgents::answer(Op op, const QJsonValue& request,
                                                         const RequestDispatcher& dispatcher)
{
    // There is no default case, so a compiler that warns about unhandled enum values points here
    // when an `Op` is added. Each lambda runs before its case returns, so capturing `this` is
    // enough.
    switch (op) {
    case Op::startSession:
        return inAgentCheckout<StartSession>(
            request, dispatcher, [this](const StartSession& start, const QString& folder) {
                return agentSessionRef(m_desk.start(folder, start.prompt, start.resume));
            });
    case Op::sessionEvents:
        return withAgentRecord<EventsRequest>(
            request, [this](const EventsRequest& events) -> std::expected<QJsonValue, LinkError> {
                // An unknown position is for the desk to judge; its error is passed on, while a
                // list with no events becomes an empty array.
                const auto after = m_desk.eventsAfter(events.session, events.after);
                if (!after)
                    return std::unexpected(after.error());
                return agentRecordArray(*after);
            });
    case Op::answer:
        return withAgentRecord<AnswerRequest>(
            request, [this](const AnswerRequest& answer) { return agentDone(m_desk.answer(answer)); });
    case Op::interrupt:
        return withAgentRecord<SessionRef>(
            request, [this](const SessionRef& ref) { return agentDone(m_desk.interrupt(ref.session)); });
    case Op::endSession:
        return withAgentRecord<SessionRef>(
            request, [this](const SessionRef& ref) { return agentDone(m_desk.end(ref.session)); });
    case Op::openConversation:
        return inAgentCheckout<OpenConversation>(
            request, dispatcher, [this](const OpenConversation& open, const QString& folder) {
                return agentSessionRef(m_desk.openConversation(folder, open.conversation, open.title));
            });
    // These end in a refusal. `sessions` is answered by the public overload before it gets here,
    // and `history`, `sendMessage` and `handToAgent` belong to `answerLater`.
    case Op::checkouts:
    case Op::tree:
    case Op::read:
    case Op::save:
    case Op::fileAction:
    case Op::sendMessage:
    case Op::sessions:
    case Op::history:
    case Op::previews:
    case Op::startServer:
    case Op::stopServer:
    case Op::pullRequest:
    case Op::search:
    case Op::handToAgent:
    case Op::pair:
    case Op::pairReveal:
    case Op::macKey:
        break;
    }
    return std::unexpected(LinkError(LinkError::Kind::refused, RequestDispatcher::notServed()));
}

// Call this only for an `op` that `answersLater` accepts. The first two operations are tested by
// name and whatever remains is read as a history request, so another `op` would be decoded as the
// wrong record. Each path either calls `reply` itself and returns, or moves it into the one call
// that will answer, so a new branch must do exactly one of the two.
void PhoneAgents::answerLater(Op op, const Message& opened, const RequestDispatcher& dispatcher, Reply reply)
{
    const auto request = openPayload(opened, std::nullopt, requestLimit);
    if (!request)
        return reply(std::unexpected(request.error()));
    if (op == Op::handToAgent) {
        const auto handOff = decodeRecord<HandToAgent>(*request);
        if (!handOff)
            return reply(std::unexpected(handOff.error()));
        // After the move `reply` is empty here, so nothing below may use it; the return makes sure
        // of that.
        return m_handOff.handToAgent(*handOff, dispatcher, std::move(reply));
    }
    if (op == Op::sendMessage) {
        const auto message = decodeRecord<MessageRequest>(*request);
        if (!message)
            return reply(std::unexpected(message.error()));
        return sendMessage(*message, std::move(reply));
    }
    const auto history = decodeRecord<HistoryRequest>(*request);
    if (!history)
        return reply(std::unexpected(history.error()));
    const auto checkout = dispatcher.checkout(history->checkout);
    if (!checkout)
        return reply(std::unexpected(checkout.error()));
    // The callback owns `reply` and captures neither `this` nor the request, so it doesn't depend
    // on this call's locals still being there.
    m_desk.history(checkout->id, [reply = std::move(reply)](const QList<Conversation>& conversations) {
        reply(agentRecordArray(conversations));
    });
}

// Storing the files is done before this returns, while the answer to the send arrives through the
// desk's callback. A message without attachments is treated as one with an empty list, for which
// `storeAttachments` gives no paths and makes no folder.
void PhoneAgents::sendMessage(const MessageRequest& message, Reply reply)
{
    // The files land first: a session that is gone leaves them written, and
    // a write that fails ends the request before anything is sent.
    const auto files = storeAttachments(message.attachments.value_or(QList<Attachment>()));
    if (!files)
        return reply(std::unexpected(files.error()));
    // `files` holds the paths written, in the order of the attachments. The callback reports only
    // whether the message was sent.
    m_desk.send(message.session, message.text, *files,
                [reply = std::move(reply)](const std::expected<void, LinkError>& sent) { reply(agentDone(sent)); });
}

QList<SessionSummary> PhoneAgents::sessions() const
{
    QList<SessionSummary> summaries = m_desk.sessions();
    // Puts the most recently updated first. The sort is stable, so sessions with equal times keep
    // the desk's order and don't swap places between two listings.
    std::ranges::stable_sort(summaries, std::greater<>(), &SessionSummary::updated);
    return summaries;
}

} // namespace MacLink
