// Reading each operation's request record, resolving its checkout, and
// answering what this computer serves so far.

#include "relay/request_dispatcher.h"

#include "relay/pairing_records.h"
#include "relay/payload.h"
#include "relay/phone_files.h"
#include "relay/phone_servers.h"
#include "relay/phone_agents.h"
#include "relay/record_coding.h"
#include "relay/request_records.h"

#include <QJsonArray>

namespace MacLink {

namespace {

// Passes no key, because the message handed in has already been opened. A payload that can't be
// read and a record that can't be decoded both come back as the LinkError to answer with.
template <typename Record> std::expected<Record, LinkError> requestRecord(const Message& opened)
{
    const auto json = openPayload(opened, std::nullopt, requestLimit);
    if (!json)
        return std::unexpected(json.error());
    return decodeRecord<Record>(*json);
}

// Keeps the order of the list; an empty list gives an empty array, not an error.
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
    // An unknown folder gets its own refusal before the general one, so the phone learns what was
    // wrong with its request. Record needs a checkout field for this.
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

// m_files is optional, as are m_agents and m_servers; each use checks for null first.
void RequestDispatcher::relayOff()
{
    if (m_files)
        m_files->forget();
}

// Asks m_checkouts afresh on each call, so a folder no longer offered is refused even if the phone
// still lists it. The id is only compared here, not used as a path. The match is returned as a
// copy, independent of the list it came from.
std::expected<Checkout, LinkError> RequestDispatcher::checkout(const QString& checkout) const
{
    for (const Checkout& offered : m_checkouts())
        if (offered.id == checkout)
            return offered;
    return std::unexpected(LinkError(LinkError::Kind::refused, notOffered()));
}

// The shared path of the file operations: decode the record, find its checkout, then let serve do
// the work and encode its answer. Each early failure replies once and returns, and serve has to
// call its callback once for the phone to hear back.
template <typename Record, typename Serve>
void RequestDispatcher::respondFiles(const Message& opened, const Reply& reply, Serve serve) const
{
    const auto record = requestRecord<Record>(opened);
    if (!record)
        return reply(std::unexpected(record.error()));
    const auto found = checkout(record->checkout);
    if (!found)
        return reply(std::unexpected(found.error()));
    // Tested last, so a malformed request or an unknown folder gets its own error even when files
    // aren't served.
    if (!m_files)
        return reply(notServedYet());
    // reply is copied into the callback, which may run after this method has returned. found and
    // record live only until then, so work that continues later needs its own copies.
    serve(*m_files, *found, *record, [reply](const auto& answer) {
        if (!answer)
            return reply(std::unexpected(answer.error()));
        reply(encodeRecord(*answer));
    });
}

// Answers what can be answered at once. respond falls back to it, so operations that need a
// callback are refused here rather than run.
std::expected<QJsonValue, LinkError> RequestDispatcher::answer(Op op, const Message& opened) const
{
    // Has no default case, so a compiler that warns about unhandled enumerators points here when
    // an Op is added.
    switch (op) {
    case Op::checkouts:
        return recordArray(m_checkouts());
    case Op::startSession:
    case Op::sessionEvents:
    case Op::answer:
    case Op::interrupt:
    case Op::endSession:
    case Op::sessions:
    case Op::openConversation:
        if (!m_agents)
            return notServedYet();
        // Passes itself along, which gives the agents' code access to checkout.
        return m_agents->answer(op, opened, *this);
    case Op::pair:
    case Op::pairReveal:
    case Op::macKey:
        // Answered before admission; one handed here changes nothing.
        return encodeRecord(Done());
    case Op::tree:
    case Op::read:
    case Op::save:
    case Op::fileAction:
    case Op::search:
        // Answered through respond, where their work may take its time.
        return notServedYet();
    case Op::history:
    case Op::handToAgent:
    case Op::sendMessage:
        // Once served they are answered later, through PhoneAgents::answerLater.
        return notServedYet();
    // respond sends these here only when m_servers is null. The folder is still looked up, so a
    // wrong one is reported as such.
    case Op::previews:
    case Op::startServer:
    case Op::stopServer:
    case Op::pullRequest:
        return lookUpThenRefuse<CheckoutRequest>(*this, opened);
    }
    return notServedYet();
}

// Takes any operation and answers through reply, now or later. Agent operations that finish later
// are tried first, then files, then servers; the rest goes to answer.
void RequestDispatcher::respond(Op op, const Message& opened, const Reply& reply) const
{
    // Has to come before the switch: there these operations would fall through to answer, which
    // refuses the ones that must be answered later. Without m_agents they do take that path.
    if (m_agents && PhoneAgents::answersLater(op))
        return m_agents->answerLater(op, opened, *this, reply);
    switch (op) {
    case Op::tree:
        return respondFiles<TreeRequest>(opened, reply, [](PhoneFiles& files, const Checkout& checkout,
                                                           const TreeRequest&, const auto& done) {
            files.tree(checkout, done);
        });
    case Op::read:
        return respondFiles<ReadRequest>(opened, reply, [](PhoneFiles& files, const Checkout& checkout,
                                                           const ReadRequest& request, const auto& done) {
            files.read(checkout, request.path, done);
        });
    case Op::save:
        return respondFiles<SaveRequest>(opened, reply, [](PhoneFiles& files, const Checkout& checkout,
                                                           const SaveRequest& request, const auto& done) {
            files.save(checkout, request, done);
        });
    case Op::fileAction:
        return respondFiles<FileActionRequest>(opened, reply, [](PhoneFiles& files, const Checkout& checkout,
                                                                 const FileActionRequest& request, const auto& done) {
            // fileAction returns its result directly, so done runs before respond returns; the
            // other file operations are given done to call themselves.
            done(files.fileAction(checkout, request));
        });
    case Op::search:
        return respondFiles<SearchRequest>(opened, reply, [](PhoneFiles& files, const Checkout& checkout,
                                                             const SearchRequest& request, const auto& done) {
            files.search(checkout, request, done);
        });
    case Op::checkouts:
    case Op::startSession:
    case Op::sessionEvents:
    case Op::sendMessage:
    case Op::answer:
    case Op::interrupt:
    case Op::endSession:
    case Op::sessions:
    case Op::history:
    case Op::previews:
    case Op::startServer:
    case Op::stopServer:
    case Op::openConversation:
    case Op::pullRequest:
    case Op::handToAgent:
    case Op::pair:
    case Op::pairReveal:
    case Op::macKey:
        break;
    }
    using ServerWork = void (PhoneServers::*)(const QString&, const Reply&);
    // Picks the method for the four server operations and null for the others. With m_servers set,
    // Op::previews calls previews on it; Op::checkouts gives null and goes to answer, which
    // returns the list.
    const ServerWork work = op == Op::previews      ? &PhoneServers::previews
                            : op == Op::startServer ? &PhoneServers::startServer
                            : op == Op::stopServer  ? &PhoneServers::stopServer
                            : op == Op::pullRequest ? &PhoneServers::pullRequest
                                                    : nullptr;
    if (!work || !m_servers)
        return reply(answer(op, opened));
    // One record type serves all four, since only the checkout is taken from it, and the server
    // code is handed just the id.
    const auto record = requestRecord<PreviewRequest>(opened);
    if (!record)
        return reply(std::unexpected(record.error()));
    const auto found = checkout(record->checkout);
    if (!found)
        return reply(std::unexpected(found.error()));
    (m_servers->*work)(found->id, reply);
}

} // namespace MacLink
