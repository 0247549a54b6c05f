#pragma once

#include "status/feed_error.h"
#include "status/service_def.h"
#include "status/service_state.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

// Turning the public status feeds of outside platforms into states: where a
// platform's feed lives, the reader of each kind of feed and the rules they
// share. Pure functions over bytes; the network side is StatusFetch.
namespace ServiceStatus {

using Reading = std::expected<ServiceState, FeedError>;

// The feed's address: the standard page's summary document under its base
// address, or the fixed path of a feed of its own on the host of the entry's
// status page; none when the entry has no http(s) address to go by.
std::optional<QUrl> feedURL(const ServiceDef& entry);

// Reads the body with the reader of the entry's kind of feed; the state
// carries the entry's id.
Reading read(const QByteArray& body, const ServiceDef& entry);

Reading readStatuspage(const QByteArray& body, const ServiceDef& entry);
Reading readAws(const QByteArray& body, const ServiceDef& entry);
Reading readGcp(const QByteArray& body, const ServiceDef& entry);
Reading readHeroku(const QByteArray& body, const ServiceDef& entry);
Reading readStripe(const QByteArray& body, const ServiceDef& entry);
Reading readSlack(const QByteArray& body, const ServiceDef& entry);

// The standard page's level words, compared exactly: anything unknown is
// unknown.
ServiceIndicator statuspageLevel(QStringView word);
// An RFC 3339 date-time with or without fractional seconds; anything else,
// a bare date included, gives none.
std::optional<QDateTime> isoDate(const QString& text);
// As isoDate, else the mail form "Tue, 4 Jun 2024 17:05:00 +0000".
std::optional<QDateTime> slackDate(const QString& text);
// An HTML fragment or plain text as plain text on one line.
QString cleanText(const QString& text);
// The address when it is an http or https link, else none: feeds are outside
// text, and only web links may be offered for opening.
std::optional<QString> webAddress(const std::optional<QString>& address);

} // namespace ServiceStatus
