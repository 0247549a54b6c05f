/*
 * Runs one loopback server for each platform id and writes their addresses into the settings, so
 * that a status reader asks them instead of the real feeds. Each feed starts with an all-well
 * document, and a test can swap the answer at any time, since the handler looks it up on each
 * request.
 */
#include "support/status_feed_stand_in.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

StatusFeedStandIn::StatusFeedStandIn(const QStringList& ids)
{
    for (const QString& id : ids) {
        auto feed = std::make_shared<Feed>();
        feed->answer = Answer::json(200, allWell(id));
        // The feed answers whatever path it is asked for: the reader chose it.
        feed->server = std::make_unique<LoopbackHttpServer>(
            [feed = std::weak_ptr<Feed>(feed)](const LoopbackHttpServer::Request&) -> std::optional<Answer> {
                if (const auto alive = feed.lock())
                    return alive->answer;
                return std::nullopt;
            });
        m_feeds.insert(id, std::move(feed));
    }
}

StatusFeedStandIn::~StatusFeedStandIn() = default;

void StatusFeedStandIn::answer(const QString& id, Answer answer)
{
    // An id not given to the constructor yields a null pointer, and the call does nothing.
    if (const auto feed = m_feeds.value(id))
        feed->answer = std::move(answer);
}

void StatusFeedStandIn::pointAt(Defaults& defaults) const
{
    QJsonObject hosts;
    for (auto feed = m_feeds.cbegin(); feed != m_feeds.cend(); ++feed)
        hosts.insert(feed.key(), feed.value()->server->baseAddress().toString());
    defaults.setData(DefaultsKeys::serviceStatusHosts, QJsonDocument(hosts).toJson(QJsonDocument::Compact));
}

qsizetype StatusFeedStandIn::requestsTo(const QString& id) const
{
    const auto feed = m_feeds.value(id);
    return feed ? feed->server->requests().size() : 0;
}

QByteArray StatusFeedStandIn::summary(const QByteArray& indicator, const QByteArray& description)
{
    // Both arguments are pasted in unescaped, so they must already be valid inside a JSON string,
    // without bare quotes or backslashes.
    return R"({"page": {"id": "p1", "name": "Status", "updated_at": "2024-05-01T10:00:00Z"},
               "components": [], "incidents": [], "scheduled_maintenances": [],
               "status": {"indicator": ")" +
           indicator + R"(", "description": ")" + description + R"("}})";
}

QByteArray StatusFeedStandIn::allWell(const QString& id)
{
    // The five platforms with feeds of their own; every other reads as a
    // standard page.
    static const QHash<QString, QByteArray> ownFeeds{
        {u"aws"_s, "[]"},
        {u"google-cloud"_s, "[]"},
        {u"heroku"_s, R"({"status": [{"system": "Apps", "status": "green"}, {"system": "Data", "status": "green"},
                                     {"system": "Tools", "status": "green"}], "incidents": [], "scheduled": []})"},
        {u"stripe"_s, R"({"largestatus": "up", "message": "All services are online", "statuses": {"api": "up"}})"},
        {u"slack"_s, R"({"status": "ok", "active_incidents": []})"},
    };
    // An id missing from the table, such as "github", gets the standard page with indicator
    // "none".
    return ownFeeds.value(id, summary("none", "All Systems Operational"));
}
