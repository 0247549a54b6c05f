#include "status/status_fetch.h"

#include "status/service_status.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>

#include <memory>

namespace {

ServiceState failedState(const QString& id, const QString& detail)
{
    return {.id = id, .indicator = ServiceIndicator::unknown, .detail = detail, .incidents = {}};
}

// The state of one finished request.
ServiceState stateOf(QNetworkReply& reply, const ServiceDef& entry, bool tooLarge)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        return failedState(entry.id, StatusFetch::noAnswer);
    if (tooLarge || reply.error() != QNetworkReply::NoError)
        return failedState(entry.id, StatusFetch::unreachable);
    if (!status.isValid())
        return failedState(entry.id, StatusFetch::noAnswer);
    auto read = ServiceStatus::read(reply.readAll(), entry);
    return read ? *read : failedState(entry.id, StatusFetch::unreachable);
}

// What one batch collects while its requests run; the requests are its
// children, so ending the batch stops them.
struct Batch {
    QPointer<QObject> owner;
    QHash<QString, ServiceState> states;
    qsizetype pending = 0;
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

} // namespace

void StatusFetch::fetchAll(QNetworkAccessManager& network, const QList<ServiceDef>& entries, QObject* context,
                           Done done, Options options)
{
    auto batch = std::make_shared<Batch>();
    batch->done = std::move(done);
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
        QNetworkRequest request(*address);
        request.setTransferTimeout(int(options.timeout.count()));
        QNetworkReply* reply = network.get(request);
        reply->setParent(owner);
        ++batch->pending;
        auto tooLarge = std::make_shared<bool>(false);
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [reply, tooLarge, limit = options.bodyLimit](qint64 received, qint64) {
                             if (received > limit && !*tooLarge) {
                                 *tooLarge = true;
                                 reply->abort();
                             }
                         });
        QObject::connect(reply, &QNetworkReply::finished, owner, [batch, reply, entry, tooLarge] {
            batch->states.insert(entry.id, stateOf(*reply, entry, *tooLarge));
            reply->deleteLater();
            batch->finish();
        });
    }
    batch->finish();
}
