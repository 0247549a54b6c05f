// Reading each operation's request record, resolving its checkout, and
// answering what this computer serves so far.

#include "relay/request_dispatcher.h"

#include "relay/pairing_records.h"
#include "relay/payload.h"
#include "relay/phone_agents.h"
#include "relay/record_coding.h"
#include "relay/request_records.h"

#include <QJsonArray>

namespace MacLink {

namespace {

template <typename Record> std::expected<Record, LinkError> requestRecord(const Message& opened)
{
    const auto json = openPayload(opened, std::nullopt, requestLimit);
    if (!json)
        return std::unexpected(json.error());
    return decodeRecord<Record>(*json);
}

template <typename Record> QJsonArray recordArray(const QList<Record>& records)
{
    QJsonArray array;
    for (const Record& record : records)
        array.append(encodeRecord(record));
    return array;
}

std::expected<QJsonValue, LinkError> notServedYet()
{
    return std::unexpected(LinkError(LinkError::Kind::refused, RequestDispatcher::notServed()));
}

// Reads the record, then refuses: the operation's work is not served here.
template <typename Record> std::expected<QJsonValue, LinkError> readThenRefuse(const Message& opened)
{
    const auto record = requestRecord<Record>(opened);
    if (!record)
        return std::unexpected(record.error());
    return notServedYet();
}

// Reads the record and looks its checkout up first, then refuses likewise.
template <typename Record>
std::expected<QJsonValue, LinkError> lookUpThenRefuse(const RequestDispatcher& dispatcher, const Message& opened)
{
    const auto record = requestRecord<Record>(opened);
    if (!record)
        return std::unexpected(record.error());
    if (const auto found = dispatcher.checkout(record->checkout); !found)
        return std::unexpected(found.error());
    return notServedYet();
}

} // namespace

QString RequestDispatcher::notServed()
{
    return QStringLiteral("This computer can't do that from the phone yet.");
}

QString RequestDispatcher::notOffered()
{
    return QStringLiteral("That folder isn't one of the Code tab's repositories on this computer.");
}

std::expected<Checkout, LinkError> RequestDispatcher::checkout(const QString& checkout) const
{
    for (const Checkout& offered : m_checkouts())
        if (offered.id == checkout)
            return offered;
    return std::unexpected(LinkError(LinkError::Kind::refused, notOffered()));
}

void RequestDispatcher::answer(Op op, const Message& opened, std::function<void(Answer)> reply) const
{
    if (m_agents && PhoneAgents::answersLater(op))
        return m_agents->answerLater(op, opened, *this, std::move(reply));
    reply(answer(op, opened));
}

std::expected<QJsonValue, LinkError> RequestDispatcher::answer(Op op, const Message& opened) const
{
    switch (op) {
    case Op::checkouts:
        return recordArray(m_checkouts());
    case Op::startSession:
    case Op::sessionEvents:
    case Op::sendMessage:
    case Op::answer:
    case Op::interrupt:
    case Op::endSession:
    case Op::sessions:
    case Op::openConversation:
        if (!m_agents)
            return notServedYet();
        return m_agents->answer(op, opened, *this);
    case Op::pair:
    case Op::pairReveal:
    case Op::macKey:
        // Answered before admission; one handed here changes nothing.
        return encodeRecord(Done());
    case Op::tree:
        return readThenRefuse<TreeRequest>(opened);
    case Op::read:
        return readThenRefuse<ReadRequest>(opened);
    case Op::save:
        return readThenRefuse<SaveRequest>(opened);
    case Op::fileAction:
        return readThenRefuse<FileActionRequest>(opened);
    case Op::search:
        return readThenRefuse<SearchRequest>(opened);
    case Op::history:
    case Op::handToAgent:
        // Once served they are answered later, through PhoneAgents::answerLater.
        return notServedYet();
    case Op::previews:
    case Op::startServer:
    case Op::stopServer:
    case Op::pullRequest:
        return lookUpThenRefuse<CheckoutRequest>(*this, opened);
    }
    return notServedYet();
}

} // namespace MacLink
