/*
 * Works out the address of a platform's feed, hands a fetched body to the reader for its kind, and
 * holds the parsing rules those readers share for level words, dates, text and links. Both date
 * parsers match a strict pattern first and then build the time through one helper, which checks
 * the values and converts to UTC. Apart from patterns and a month list built on first use, nothing
 * is kept between calls.
 */
#include "status/service_status.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The patterns of the callers check digits only, so month 13, 30 February or second 60 get this
// far and are refused here. The offset is what the text's clock is ahead of UTC: 17:05 with 7200
// seconds becomes 15:05 UTC.
std::optional<QDateTime> utcDate(int year, int month, int day, int hour, int minute, int second, int millis,
                                 int offsetSeconds)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millis);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds).toUTC();
}

} // namespace

namespace ServiceStatus {

std::optional<QUrl> feedURL(const ServiceDef& entry)
{
    // webAddress adds the scheme test, so an ftp address or a bare name without a scheme gives
    // none.
    const auto webBase = [](const QString& text) -> std::optional<QUrl> {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty() || !webAddress(text))
            return std::nullopt;
        return url;
    };
    if (entry.source.kind == ServiceSource::Kind::statuspage) {
        auto base = webBase(entry.source.host);
        if (!base)
            return std::nullopt;
        // The base may or may not end in a slash: "/mirror" and "/mirror/" both lead to
        // "/mirror/api/v2/summary.json", and an empty path gains its leading slash.
        QString path = base->path();
        if (!path.endsWith(u'/'))
            path += u'/';
        base->setPath(path + u"api/v2/summary.json"_s);
        return base;
    }
    auto page = entry.statusPage ? webBase(*entry.statusPage) : std::nullopt;
    if (!page)
        return std::nullopt;
    // Unlike the standard page above, these feeds replace the whole path, so a path on the status
    // page's address is dropped.
    switch (entry.source.kind) {
    case ServiceSource::Kind::aws:
        page->setPath(u"/public/currentevents"_s);
        break;
    case ServiceSource::Kind::gcp:
        page->setPath(u"/incidents.json"_s);
        break;
    case ServiceSource::Kind::heroku:
        page->setPath(u"/api/v4/current-status"_s);
        break;
    case ServiceSource::Kind::stripe:
        page->setPath(u"/current"_s);
        break;
    case ServiceSource::Kind::slack:
        page->setPath(u"/api/v2.0.0/current"_s);
        break;
    // Already returned above; listed to keep the switch complete.
    case ServiceSource::Kind::statuspage:
        break;
    }
    // A query or fragment belonged to the page, not to the feed now addressed.
    page->setQuery(QString());
    page->setFragment(QString());
    return page;
}

Reading read(const QByteArray& body, const ServiceDef& entry)
{
    switch (entry.source.kind) {
    case ServiceSource::Kind::statuspage:
        return readStatuspage(body, entry);
    case ServiceSource::Kind::aws:
        return readAws(body, entry);
    case ServiceSource::Kind::gcp:
        return readGcp(body, entry);
    case ServiceSource::Kind::heroku:
        return readHeroku(body, entry);
    case ServiceSource::Kind::stripe:
        return readStripe(body, entry);
    case ServiceSource::Kind::slack:
        // Slack leaves the switch for the final return, so that every path returns a reading.
        break;
    }
    return readSlack(body, entry);
}

ServiceIndicator statuspageLevel(QStringView word)
{
    if (word == u"none")
        return ServiceIndicator::ok;
    if (word == u"minor" || word == u"maintenance")
        return ServiceIndicator::minor;
    if (word == u"major")
        return ServiceIndicator::major;
    if (word == u"critical")
        return ServiceIndicator::critical;
    return ServiceIndicator::unknown;
}

std::optional<QDateTime> isoDate(const QString& text)
{
    static const QRegularExpression form(
        u"^(\\d{4})-(\\d{2})-(\\d{2})[Tt](\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d+))?(?:([Zz])|([+-])(\\d{2}):(\\d{2}))$"_s);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&](int group) { return match.captured(group).toInt(); };
    // Padded and cut to three digits, never rounded: ".5" gives 500, ".123456" gives 123, and no
    // fraction gives 0.
    const int millis = match.captured(7).leftJustified(3, u'0').left(3).toInt();
    // Stays 0 when the text ends in Z. Otherwise "+05:30" gives (5 * 60 + 30) * 60 = 19800
    // seconds, and "-05:30" the negative of it.
    int offset = 0;
    if (match.captured(8).isEmpty()) {
        offset = (number(10) * 60 + number(11)) * 60;
        if (match.captured(9) == u"-")
            offset = -offset;
    }
    return utcDate(number(1), number(2), number(3), number(4), number(5), number(6), millis, offset);
}

std::optional<QDateTime> slackDate(const QString& text)
{
    if (auto iso = isoDate(text))
        return iso;
    // The weekday must be one of the seven names but is not compared with the date.
    static const QRegularExpression form(u"^(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun), (\\d{1,2}) "
                                         u"(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) (\\d{4}) "
                                         u"(\\d{2}):(\\d{2}):(\\d{2}) ([+-])(\\d{2})(\\d{2})$"_s);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // English names in a fixed list, so the result does not depend on the user's locale. Positions
    // count from 0, hence the + 1 below: "Jun" is at 5 and becomes month 6.
    static const QStringList months{u"Jan"_s, u"Feb"_s, u"Mar"_s, u"Apr"_s, u"May"_s, u"Jun"_s,
                                    u"Jul"_s, u"Aug"_s, u"Sep"_s, u"Oct"_s, u"Nov"_s, u"Dec"_s};
    const auto number = [&](int group) { return match.captured(group).toInt(); };
    int offset = (number(8) * 60 + number(9)) * 60;
    if (match.captured(7) == u"-")
        offset = -offset;
    return utcDate(number(3), int(months.indexOf(match.captured(2))) + 1, number(1), number(4), number(5), number(6), 0,
                   offset);
}

QString cleanText(const QString& text)
{
    static const QRegularExpression tag(u"<[^>]+>"_s);
    static const QRegularExpression space(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    QString result = text;
    // A space and not nothing, so "one<br>two" does not run together as "onetwo".
    result.replace(tag, u" "_s);
    // "&amp;" first, each in one pass, so "&amp;lt;" ends as "<" and a
    // decoded angle bracket is never read as a tag.
    result.replace(u"&amp;"_s, u"&"_s);
    result.replace(u"&lt;"_s, u"<"_s);
    result.replace(u"&gt;"_s, u">"_s);
    result.replace(u"&quot;"_s, u"\""_s);
    result.replace(u"&#39;"_s, u"'"_s);
    result.replace(u"&nbsp;"_s, u" "_s);
    // Comes last because the removed tags and decoded entities leave spaces of their own.
    result.replace(space, u" "_s);
    return result.trimmed();
}

std::optional<QString> webAddress(const std::optional<QString>& address)
{
    if (!address)
        return std::nullopt;
    const QUrl url(*address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    // The text is returned as it came, not as QUrl would write it.
    return address;
}

} // namespace ServiceStatus
