/*
 * Reads the feeds that have a format of their own, AWS, Google Cloud, Heroku, Stripe and Slack,
 * into one common state. Each reader parses the body, checks the fields it uses, gathers the open
 * incidents and then settles the overall level and the line of detail. A field of the wrong type
 * fails the whole reading, so that a changed format shows as an error and not as good health;
 * missing optional fields get a fallback. AWS text is decoded before parsing, and Google Cloud
 * goes through simdjson with small helpers of its own, while the others share FeedFields.
 */
#include "status/feed_fields.h"
#include "status/service_status.h"

#include <QStringDecoder>

#include <simdjson.h>

using namespace Qt::StringLiterals;

namespace {

// AWS serves its events as UTF-8 or as UTF-16 with or without a byte order
// mark; the first two bytes tell which.
std::expected<QByteArray, FeedError> awsText(const QByteArray& body)
{
    // Stands when there is no byte order mark but the second byte is zero, as in "[" written as 5B
    // 00. A body that starts with plain ASCII in UTF-8 has no zero there, and one shorter than two
    // bytes is taken as UTF-8.
    auto encoding = QStringConverter::Utf16LE;
    if (body.startsWith("\xFE\xFF"))
        encoding = QStringConverter::Utf16BE;
    else if (body.startsWith("\xFF\xFE"))
        encoding = QStringConverter::Utf16LE;
    else if (body.size() < 2 || body.at(1) != '\0')
        encoding = QStringConverter::Utf8;
    // UTF-16 units take two bytes, so an odd size, say 5, means the body was cut off.
    if (encoding != QStringConverter::Utf8 && body.size() % 2 != 0)
        return std::unexpected(FeedError{u"the text ends in half a character"_s});
    QStringDecoder decoder(encoding);
    QString text = decoder(body);
    if (decoder.hasError())
        return std::unexpected(FeedError{u"the text is not valid in its encoding"_s});
    // A mark is not JSON whitespace, so one left at either end could spoil the parse.
    while (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    while (text.endsWith(QChar(0xFEFF)))
        text.chop(1);
    return text.toUtf8();
}

// "date": a number, or a string holding one written out in full.
std::expected<std::optional<QDateTime>, FeedError> awsDate(const QJsonObject& event)
{
    // Three outcomes: a missing, null or badly written date leaves the event without a start time,
    // a good one gives it, and a value of another type, such as an array, fails the reading.
    const QJsonValue value = event.value("date"_L1);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    double seconds = 0;
    if (value.isDouble()) {
        seconds = value.toDouble();
    } else if (value.isString()) {
        const QString text = value.toString();
        bool ok = false;
        seconds = text.toDouble(&ok);
        if (!ok || text.trimmed() != text || text.isEmpty())
            return std::nullopt;
    } else {
        return std::unexpected(FeedError{u"\"date\" is not of the expected type"_s});
    }
    // The feed counts in seconds, Qt in milliseconds; the fraction survives, so 10.5 becomes
    // 10500.
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC);
}

// The message of the log entry with the greatest timestamp, the earliest of
// equals; an entry without a timestamp counts as 0.
std::expected<QString, FeedError> awsLatest(const QJsonObject& event)
{
    FEED_TRY(log, FeedFields::optionalArray(event, "event_log"_L1));
    FEED_TRY(entries, FeedFields::objects(log));
    std::optional<double> newest;
    QString message;
    for (const QJsonObject& entry : entries) {
        FEED_TRY(text, FeedFields::optionalString(entry, "message"_L1));
        FEED_TRY(timestamp, FeedFields::optionalNumber(entry, "timestamp"_L1));
        // The first entry is taken whatever its timestamp, even a negative one; after that only a
        // greater one wins, so of 5, 9, 9 the second entry stays. If the winner has no message the
        // result is empty, with no return to an older entry.
        if (!newest || timestamp.value_or(0) > *newest) {
            newest = timestamp.value_or(0);
            message = text.value_or(QString());
        }
    }
    return message;
}

// The noun is used as given; the callers pass a plural, as in "3 active events".
QString countOf(qsizetype count, const QString& what)
{
    return QString::number(count) + u' ' + what;
}

// Compared exactly, letter case included. No word leads to major: the scale goes from minor
// straight to critical.
ServiceIndicator stripeLevel(QStringView word)
{
    if (word == u"up")
        return ServiceIndicator::ok;
    if (word == u"degraded")
        return ServiceIndicator::minor;
    if (word == u"down")
        return ServiceIndicator::critical;
    return ServiceIndicator::unknown;
}

// A colour not listed becomes unknown, which worst() ranks below green, so it cannot raise the
// platform's level.
ServiceIndicator herokuLevel(QStringView colour)
{
    if (colour == u"green")
        return ServiceIndicator::ok;
    if (colour == u"yellow")
        return ServiceIndicator::minor;
    if (colour == u"orange")
        return ServiceIndicator::major;
    if (colour == u"red")
        return ServiceIndicator::critical;
    return ServiceIndicator::unknown;
}

// The host of the entry's status page with `path`; none without a page.
std::optional<QString> onStatusHost(const ServiceDef& entry, const QString& path)
{
    if (!entry.statusPage)
        return std::nullopt;
    QUrl url(*entry.statusPage);
    url.setPath(path);
    // The result passes the shared link check, so a status page without a host or with another
    // scheme gives no link.
    return ServiceStatus::webAddress(url.toString());
}

// Google Cloud's feed is its whole incident history, megabytes long, of which
// a few members of the open incidents count. simdjson checks the whole
// document as strictly as QJsonDocument does, in a fraction of the time, and
// only the members read become strings.
std::optional<simdjson::dom::element> gcpMember(simdjson::dom::object object, std::string_view key)
{
    simdjson::dom::element value;
    // get() returns an error code, which is true when the key is missing. A JSON null is treated
    // the same way, so the callers see just one form of "not there".
    if (object.at_key(key).get(value) || value.is_null())
        return std::nullopt;
    return value;
}

FeedError gcpWrongType(std::string_view key)
{
    // The key is a view that carries its length and need not end in a zero byte, so the size is
    // passed along.
    return {u"\"%1\" is not of the expected type"_s.arg(QLatin1StringView(key.data(), qsizetype(key.size())))};
}

std::expected<std::optional<QString>, FeedError> gcpText(simdjson::dom::object object, std::string_view key)
{
    const std::optional<simdjson::dom::element> value = gcpMember(object, key);
    if (!value)
        return std::nullopt;
    std::string_view text;
    if (value->get(text))
        return std::unexpected(gcpWrongType(key));
    // The view points into the parser's memory; the copy made here may outlive the parser.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The object returned is only a handle into the parsed document, valid as long as the parser that
// holds it.
std::expected<std::optional<simdjson::dom::object>, FeedError> gcpObject(simdjson::dom::object object,
                                                                         std::string_view key)
{
    const std::optional<simdjson::dom::element> value = gcpMember(object, key);
    if (!value)
        return std::nullopt;
    simdjson::dom::object inner;
    if (value->get(inner))
        return std::unexpected(gcpWrongType(key));
    return inner;
}

} // namespace

namespace ServiceStatus {

// Every event is checked in full before its status is looked at, so a malformed event fails the
// reading even if it would have been left out.
Reading readAws(const QByteArray& body, const ServiceDef& entry)
{
    FEED_TRY(text, awsText(body));
    FEED_TRY(listed, FeedFields::array(text));
    FEED_TRY(events, FeedFields::objects(listed));
    ServiceState state{.id = entry.id, .indicator = ServiceIndicator::ok, .detail = {}, .incidents = {}};
    for (const QJsonObject& event : events) {
        FEED_TRY(status, FeedFields::string(event, "status"_L1));
        FEED_TRY(service, FeedFields::string(event, "service_name"_L1));
        FEED_TRY(summary, FeedFields::string(event, "summary"_L1));
        FEED_TRY(started, awsDate(event));
        FEED_TRY(latest, awsLatest(event));
        if (status != u"1")
            continue;
        // The id is numbered by the incidents kept so far, not by the place in the feed: if the
        // first event is skipped, the second is still "aws-0". It is unique within this state, but
        // the same event can get another number in a later reading.
        state.incidents.append({.id = u"aws-"_s + QString::number(state.incidents.size()),
                                .name = service + u": "_s + summary,
                                .status = u"ongoing"_s,
                                .impact = ServiceIndicator::minor,
                                .url = webAddress(entry.statusPage),
                                .startedAt = started,
                                .latestUpdate = latest});
    }
    if (state.incidents.isEmpty()) {
        state.detail = u"All services operating normally"_s;
        return state;
    }
    // All AWS incidents are given minor, so the overall level needs no comparison.
    state.indicator = ServiceIndicator::minor;
    // One event speaks for itself by name; several are only counted.
    state.detail = state.incidents.size() == 1 ? state.incidents.front().name
                                               : countOf(state.incidents.size(), u"active events"_s);
    return state;
}

Reading readGcp(const QByteArray& body, const ServiceDef& entry)
{
    // Owns the memory behind the document and every element, object and view taken from it, so it
    // has to live until the loop is done.
    simdjson::dom::parser parser;
    simdjson::dom::element document;
    if (const auto error = parser.parse(body.constData(), size_t(body.size())).get(document))
        return std::unexpected(FeedError{u"not JSON: "_s + QString::fromLatin1(simdjson::error_message(error))});
    simdjson::dom::array listed;
    // The top level has to be a list; an object, such as an error answer in JSON, is refused
    // instead of being read as "no incidents".
    if (document.get(listed))
        return std::unexpected(FeedError{u"the document is not an array"_s});
    ServiceState state{.id = entry.id, .indicator = ServiceIndicator::ok, .detail = {}, .incidents = {}};
    QList<ServiceIndicator> impacts;
    for (const simdjson::dom::element element : listed) {
        simdjson::dom::object incident;
        if (element.get(incident))
            return std::unexpected(FeedError{u"an element is not an object"_s});
        // The types are checked before closed incidents are skipped, so a wrong type in an old
        // incident fails the reading as well.
        FEED_TRY(id, gcpText(incident, "id"));
        FEED_TRY(begin, gcpText(incident, "begin"));
        FEED_TRY(end, gcpText(incident, "end"));
        FEED_TRY(impactWord, gcpText(incident, "status_impact"));
        FEED_TRY(description, gcpText(incident, "external_desc"));
        FEED_TRY(update, gcpObject(incident, "most_recent_update"));
        FEED_TRY(updateText, update ? gcpText(*update, "text") : std::optional<QString>());
        // Any end text closes the incident, even an empty one. A null end was turned into none by
        // gcpMember, so that incident is still open.
        if (end)
            continue;
        // Any other word, and a missing one, counts as minor: an open incident is never ok.
        const ServiceIndicator impact =
            impactWord == u"SERVICE_OUTAGE"_s ? ServiceIndicator::major : ServiceIndicator::minor;
        impacts.append(impact);
        // The link is built only from an id the feed gave. The "gcp-" number used in its place
        // names no page, so such an incident has no link.
        state.incidents.append(
            {.id = id.value_or(u"gcp-"_s + QString::number(state.incidents.size())),
             .name = description.value_or(u"Active incident"_s),
             .status = u"ongoing"_s,
             .impact = impact,
             .url = id ? onStatusHost(entry, u"/incidents/"_s + QString::fromLatin1(QUrl::toPercentEncoding(*id)))
                       : std::nullopt,
             .startedAt = begin ? isoDate(*begin) : std::nullopt,
             .latestUpdate = updateText.value_or(QString())});
    }
    // Without open incidents the list is empty and worst() gives ok, so that case needs no branch
    // of its own.
    state.indicator = worst(impacts);
    if (state.incidents.isEmpty())
        state.detail = u"All services available"_s;
    else if (state.incidents.size() == 1)
        state.detail = state.incidents.front().name;
    else
        state.detail = countOf(state.incidents.size(), u"active incidents"_s);
    return state;
}

Reading readHeroku(const QByteArray& body, const ServiceDef& entry)
{
    FEED_TRY(document, FeedFields::object(body));
    FEED_TRY(statusList, FeedFields::optionalArray(document, "status"_L1));
    FEED_TRY(statuses, FeedFields::objects(statusList));
    FEED_TRY(incidentList, FeedFields::optionalArray(document, "incidents"_L1));
    FEED_TRY(incidents, FeedFields::objects(incidentList));
    QList<ServiceIndicator> colours;
    for (const QJsonObject& system : statuses) {
        // The name is not used further, but reading it makes a system without one an error.
        FEED_TRY(name, FeedFields::string(system, "system"_L1));
        Q_UNUSED(name)
        FEED_TRY(colour, FeedFields::string(system, "status"_L1));
        colours.append(herokuLevel(colour));
    }
    // The level comes from the systems' colours alone; the incidents do not move it. Without any
    // system listed it is ok.
    ServiceState state{.id = entry.id, .indicator = worst(colours), .detail = {}, .incidents = {}};
    // No level is read from the incidents themselves, so they take the platform's when it is major
    // or critical and minor otherwise: with yellow and red systems each incident is critical, with
    // yellow alone each is minor.
    const bool serious = state.indicator == ServiceIndicator::major || state.indicator == ServiceIndicator::critical;
    for (const QJsonObject& incident : incidents) {
        FEED_TRY(title, FeedFields::optionalString(incident, "title"_L1));
        FEED_TRY(phase, FeedFields::optionalString(incident, "state"_L1));
        FEED_TRY(page, FeedFields::optionalString(incident, "full_url"_L1));
        FEED_TRY(created, FeedFields::optionalString(incident, "created_at"_L1));
        // The page's address serves as the id just as it came, even if the link check below drops
        // it as a link; the position is used only when there is none.
        state.incidents.append({.id = page.value_or(u"heroku-"_s + QString::number(state.incidents.size())),
                                .name = title.value_or(u"Active incident"_s),
                                .status = phase.value_or(u"ongoing"_s),
                                .impact = serious ? state.indicator : ServiceIndicator::minor,
                                .url = webAddress(page),
                                .startedAt = created ? isoDate(*created) : std::nullopt,
                                .latestUpdate = {}});
    }
    if (state.indicator == ServiceIndicator::ok)
        state.detail = u"All systems operational"_s;
    else if (!state.incidents.isEmpty())
        state.detail = state.incidents.front().name;
    else
        state.detail = u"Service degradation"_s;
    return state;
}

Reading readStripe(const QByteArray& body, const ServiceDef& entry)
{
    FEED_TRY(document, FeedFields::object(body));
    FEED_TRY(overall, FeedFields::string(document, "largestatus"_L1));
    FEED_TRY(message, FeedFields::optionalString(document, "message"_L1));
    FEED_TRY(components, FeedFields::optionalObject(document, "statuses"_L1));
    // The overall word sets the level by itself. The components below add incidents but never
    // change it, and the detail is the feed's own message, or empty.
    ServiceState state{
        .id = entry.id, .indicator = stripeLevel(overall), .detail = message.value_or(QString()), .incidents = {}};
    const QJsonObject listed = components.value_or(QJsonObject());
    // QJsonObject keeps its keys sorted, in plain string order.
    for (auto component = listed.begin(); component != listed.end(); ++component) {
        // Checked for each component, so one value of another type fails the whole reading.
        if (!component.value().isString())
            return std::unexpected(FeedError{u"a component's status is not a string"_s});
        const QString word = component.value().toString();
        if (word == u"up")
            continue;
        const QString name = component.key();
        // Keys are unique within a JSON object, so the name is enough for a unique id and, unlike
        // a position, stays the same between readings.
        state.incidents.append({.id = u"stripe-"_s + name,
                                .name = name + u": "_s + word,
                                .status = word,
                                .impact = stripeLevel(word),
                                .url = webAddress(entry.statusPage),
                                .startedAt = std::nullopt,
                                .latestUpdate = {}});
    }
    return state;
}

Reading readSlack(const QByteArray& body, const ServiceDef& entry)
{
    FEED_TRY(document, FeedFields::object(body));
    FEED_TRY(status, FeedFields::string(document, "status"_L1));
    FEED_TRY(listed, FeedFields::optionalArray(document, "active_incidents"_L1));
    FEED_TRY(incidents, FeedFields::objects(listed));
    ServiceState state{.id = entry.id, .indicator = ServiceIndicator::ok, .detail = {}, .incidents = {}};
    QList<ServiceIndicator> impacts;
    for (const QJsonObject& incident : incidents) {
        const QJsonValue number = incident.value("id"_L1);
        // toInteger() gives 0 for a number that is not whole, so 12.5 is compared with 0 and
        // refused, while 12 equals itself. A missing or null id passes and is replaced further
        // down.
        if (!number.isUndefined() && !number.isNull() &&
            !(number.isDouble() && number.toDouble() == number.toInteger()))
            return std::unexpected(FeedError{u"\"id\" is not an integer"_s});
        FEED_TRY(title, FeedFields::string(incident, "title"_L1));
        FEED_TRY(type, FeedFields::optionalString(incident, "type"_L1));
        FEED_TRY(phase, FeedFields::optionalString(incident, "status"_L1));
        FEED_TRY(link, FeedFields::optionalString(incident, "url"_L1));
        FEED_TRY(created, FeedFields::optionalString(incident, "date_created"_L1));
        FEED_TRY(noteList, FeedFields::optionalArray(incident, "notes"_L1));
        FEED_TRY(notes, FeedFields::objects(noteList));
        // Only the first note is read; without notes, or without a body in the first, the update
        // stays empty.
        std::optional<QString> note;
        if (!notes.isEmpty()) {
            FEED_TRY(noteBody, FeedFields::optionalString(notes.front(), "body"_L1));
            note = noteBody;
        }
        // Only "outage" is major; another type, or none, is minor.
        const ServiceIndicator impact = type == u"outage"_s ? ServiceIndicator::major : ServiceIndicator::minor;
        impacts.append(impact);
        // The feed's number comes first, then the link, and the position in this list only when
        // both are missing.
        QString id = u"slack-"_s + QString::number(state.incidents.size());
        if (number.isDouble())
            id = QString::number(number.toInteger());
        else if (link)
            id = *link;
        state.incidents.append({.id = id,
                                .name = title,
                                .status = phase.value_or(u"active"_s),
                                .impact = impact,
                                .url = webAddress(link),
                                .startedAt = created ? slackDate(*created) : std::nullopt,
                                .latestUpdate = note ? cleanText(*note) : QString()});
    }
    // Either sign is enough for good health: an "ok" status discards incidents that are still
    // listed, and an empty list outweighs any other status. The level is still the ok it was set
    // to at the start.
    if (status == u"ok" || state.incidents.isEmpty()) {
        state.detail = u"Slack is up and running"_s;
        state.incidents.clear();
        return state;
    }
    state.indicator = worst(impacts);
    // Names the first incident even when there are several, unlike the AWS and Google Cloud
    // readers. The title must be present but may be empty, and then the count stands in for it.
    state.detail = !state.incidents.front().name.isEmpty() ? state.incidents.front().name
                                                           : countOf(state.incidents.size(), u"active incidents"_s);
    return state;
}

} // namespace ServiceStatus
