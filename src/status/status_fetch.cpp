#include "status/status_fetch.h"

#include "status/service_status.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

ServiceState failedState(const QString& id, const QString& detail)
{
    return {.id = id, .indicator = ServiceIndicator::unknown, .detail = detail, .incidents = {}};
}

// The state of one finished request.
ServiceState stateOf(const std::expected<HTTPTransport::Response, TransportError>& answer, const ServiceDef& entry)
{
    if (!answer) {
        const bool spoke = answer.error().kind == TransportError::Kind::badServerResponse;
        return failedState(entry.id, spoke ? StatusFetch::noAnswer : StatusFetch::unreachable);
    }
    if (answer->status < 200 || answer->status > 299)
        return failedState(entry.id, StatusFetch::noAnswer);
    auto read = ServiceStatus::read(answer->body, entry);
    return read ? *read : failedState(entry.id, StatusFetch::unreachable);
}

// The network layer opens at most this many connections to one host for
// HTTP and queues the rest (QNetworkAccessManager says so). Its queue is no
// place for a feed: the time limit runs there before the request leaves, and
// when one connection to the host breaks, every request still queued for it
// fails with that connection.
constexpr int connectionsPerHost = 6;

// Requests share connections only within one scheme, host and port.
QString hostOf(const QUrl& address)
{
    return address.scheme() + u"://"_s + address.host() + u':' +
           QString::number(address.port(address.scheme() == u"https"_s ? 443 : 80));
}

// What one batch collects while its requests run; the requests are its
// children, so ending the batch stops them. Each host gets as many requests
// at a time as it has connections; the others wait their turn here.
struct Batch {
    QPointer<QObject> owner;
    QPointer<HTTPTransport> transport;
    StatusFetch::Options options;
    QHash<QString, ServiceState> states;
    qsizetype pending = 0;
    struct Waiting {
        ServiceDef entry;
        QUrl address;
    };
    QHash<QString, QList<Waiting>> waiting;
    StatusFetch::Done done;

    void finish()
    {
        if (--pending > 0)
            return;
        auto states = std::move(this->states);
        auto callback = std::move(done);
        if (owner)
            owner->deleteLater();
        callback(std::move(states));
    }
};

// Starts the next request waiting for `host`, if any.
void startNext(const std::shared_ptr<Batch>& batch, const QString& host)
{
    QList<Batch::Waiting>& line = batch->waiting[host];
    if (line.isEmpty() || !batch->owner || !batch->transport)
        return;
    const Batch::Waiting next = line.takeFirst();
    batch->transport->send(
        {.url = next.address, .timeout = batch->options.timeout, .bodyLimit = batch->options.bodyLimit},
        batch->owner, [batch, entry = next.entry, host](std::expected<HTTPTransport::Response, TransportError> answer) {
            batch->states.insert(entry.id, stateOf(answer, entry));
            startNext(batch, host);
            batch->finish();
        });
}

} // namespace

void StatusFetch::fetchAll(HTTPTransport& transport, const QList<ServiceDef>& entries, QObject* context,
                           Done done, Options options)
{
    auto batch = std::make_shared<Batch>();
    batch->done = std::move(done);
    batch->transport = &transport;
    batch->options = options;
    // One for the set-up itself, so a batch whose every entry has no feed
    // ends here, at once.
    batch->pending = 1;
    auto* owner = new QObject(context);
    batch->owner = owner;
    for (const ServiceDef& entry : entries) {
        const auto address = ServiceStatus::feedURL(entry);
        if (!address) {
            batch->states.insert(entry.id, failedState(entry.id, noFeed));
            continue;
        }
        ++batch->pending;
        batch->waiting[hostOf(*address)].append({entry, *address});
    }
    for (const QString& host : batch->waiting.keys())
        for (int turn = 0; turn < connectionsPerHost; ++turn)
            startNext(batch, host);
    batch->finish();
}
