#pragma once

#include "support/loopback_http_server.h"

#include <QHash>
#include <QStringList>

#include <memory>

class Defaults;

// The status feeds of some catalog platforms on this machine, each platform
// on a server of its own as each is its own host out there, so one that is
// slow holds up no other. A standard page serves its summary, a platform with
// a feed of its own serves it at that feed's path; every feed says all is
// well until a test gives it another answer.
class StatusFeedStandIn {
public:
    using Answer = LoopbackHttpServer::Answer;

    explicit StatusFeedStandIn(const QStringList& ids);
    ~StatusFeedStandIn();

    // What the feed of `id` answers from now on.
    void answer(const QString& id, Answer answer);
    // Points the watch's reads of every platform here, through the setting
    // that moves status pages.
    void pointAt(Defaults& defaults) const;
    // Requests the feed of `id` has had.
    qsizetype requestsTo(const QString& id) const;

    // A standard page's summary document at a level ("none", "minor",
    // "major", "critical") with its one-line description.
    static QByteArray summary(const QByteArray& indicator, const QByteArray& description);
    // The document of `id`'s kind of feed when nothing is wrong.
    static QByteArray allWell(const QString& id);

private:
    struct Feed {
        Answer answer;
        std::unique_ptr<LoopbackHttpServer> server;
    };
    QHash<QString, std::shared_ptr<Feed>> m_feeds;
};
