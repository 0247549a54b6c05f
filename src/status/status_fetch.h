#pragma once

#include "platform/http_transport.h"
#include "status/service_def.h"
#include "status/service_state.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>

class QObject;

// Reads the feeds of several platforms at once over the network and hands
// back one state per platform, failures included: a platform whose feed cannot
// be reached, answers with an error or sends what its reader cannot read
// reads as unknown with a sentence saying so, and never affects another.
class StatusFetch {
public:
    struct Options {
        // How long a feed may stay silent before it is given up, counted
        // from when its request leaves.
        std::chrono::milliseconds timeout{10000};
        // A body larger than this is given up as unreadable: no real feed
        // comes near it, and a hostile one must not fill the memory.
        qint64 bodyLimit = 8 * 1024 * 1024;
    };

    using Done = std::function<void(QHash<QString, ServiceState> states)>;

    static inline const QString noFeed = QStringLiteral("No status feed known for this one.");
    static inline const QString unreachable = QStringLiteral("Could not reach the status page.");
    static inline const QString noAnswer = QStringLiteral("Status page did not answer.");

    // One GET per entry, all at once but for the turns that one host's
    // feeds take on its few connections; `done` gets the states by catalog id
    // once the last has ended (an id listed twice keeps the later finisher),
    // unless `context` is gone first, which stops every request.
    static void fetchAll(HTTPTransport& transport, const QList<ServiceDef>& entries, QObject* context, Done done,
                         Options options);
    static void fetchAll(HTTPTransport& transport, const QList<ServiceDef>& entries, QObject* context, Done done)
    {
        fetchAll(transport, entries, context, std::move(done), Options{});
    }
};
