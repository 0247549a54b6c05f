/*
 * Turns the JSON body of a status page into one ServiceState: the page's own level and sentence,
 * plus its incidents. readStatuspage works from the outside in, first the document, then its
 * status object, then the incident list, and hands each incident to pageIncident. A field that
 * cannot be read ends the whole reading with a FeedError.
 */
#include "status/feed_fields.h"
#include "status/service_status.h"

using namespace Qt::StringLiterals;

namespace {

// An incident needs an id and a name; its other fields may be absent and fall back to a default.
std::expected<ServiceIncident, FeedError> pageIncident(const QJsonObject& incident)
{
    FEED_TRY(id, FeedFields::string(incident, "id"_L1));
    FEED_TRY(name, FeedFields::string(incident, "name"_L1));
    FEED_TRY(status, FeedFields::optionalString(incident, "status"_L1));
    FEED_TRY(impact, FeedFields::optionalString(incident, "impact"_L1));
    FEED_TRY(shortlink, FeedFields::optionalString(incident, "shortlink"_L1));
    FEED_TRY(createdAt, FeedFields::optionalString(incident, "created_at"_L1));
    FEED_TRY(updateList, FeedFields::optionalArray(incident, "incident_updates"_L1));
    FEED_TRY(updates, FeedFields::objects(updateList));
    QString latest;
    // The first update in the list counts as the latest one. An incident without updates keeps an
    // empty text.
    if (!updates.isEmpty()) {
        FEED_TRY(body, FeedFields::optionalString(updates.front(), "body"_L1));
        FEED_TRY(updateCreatedAt, FeedFields::optionalString(updates.front(), "created_at"_L1));
        Q_UNUSED(updateCreatedAt)
        latest = ServiceStatus::cleanText(body.value_or(QString()));
    }
    // Underscores become spaces, so "in_progress" reads "in progress". A missing impact is graded
    // as "none", and a missing creation time leaves startedAt unset.
    return ServiceIncident{
        .id = id,
        .name = name,
        .status = status.value_or(QString()).replace(u'_', u' '),
        .impact = ServiceStatus::statuspageLevel(impact.value_or(u"none"_s)),
        .url = ServiceStatus::webAddress(shortlink),
        .startedAt = createdAt ? ServiceStatus::isoDate(*createdAt) : std::nullopt,
        .latestUpdate = latest,
    };
}

} // namespace

namespace ServiceStatus {

Reading readStatuspage(const QByteArray& body, const ServiceDef& entry)
{
    FEED_TRY(document, FeedFields::object(body));
    FEED_TRY(status, FeedFields::optionalObject(document, "status"_L1));
    // An absent status object is an error here, since the state's level and sentence both come
    // from it.
    if (!status)
        return std::unexpected(FeedError{u"\"status\" is missing"_s});
    FEED_TRY(indicator, FeedFields::string(*status, "indicator"_L1));
    FEED_TRY(description, FeedFields::string(*status, "description"_L1));
    FEED_TRY(listed, FeedFields::optionalArray(document, "incidents"_L1));
    FEED_TRY(incidents, FeedFields::objects(listed));

    ServiceState state{.id = entry.id, .indicator = statuspageLevel(indicator), .detail = description, .incidents = {}};
    // One unreadable incident fails the whole page, and the incidents gathered before it are
    // dropped with it.
    for (const QJsonObject& listedIncident : incidents) {
        FEED_TRY(incident, pageIncident(listedIncident));
        state.incidents.append(std::move(incident));
    }
    return state;
}

} // namespace ServiceStatus
