#pragma once

#include "app/startup_host.h"
#include "platform/http_transport.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <expected>
#include <optional>

class Defaults;

// Tells the user when a newer Tavrin is out. It reads a small JSON feed,
// {"version": "1.2.3"}, from the https address kept under "updateFeed";
// installing is left to the system's package manager. Without a feed, and
// under the test host, there is nothing to check and no menu item.
class Updates : public QObject {
    Q_OBJECT

public:
    enum class Outcome { upToDate, newer };

    struct Found {
        Outcome outcome;
        QVersionNumber version;
    };

    // Checks once at start when there is a feed; reads it through `transport`,
    // which must outlive this.
    Updates(Defaults& defaults, HTTPTransport& transport, StartupHost host, QObject* parent = nullptr);

    // Whether there is a feed to read at all.
    bool hasFeed() const { return m_feed.has_value(); }
    // Whether a check can start now (a feed, and no check running).
    bool canCheck() const { return m_canCheck; }

    // Starts a check; `checked` reports it.
    void check();

    // The feed's verdict for the running version, or why the feed is unreadable.
    static std::expected<Found, QString> read(const QByteArray& feed, const QVersionNumber& running);
    // The feed address in a setting: only an https address counts.
    static std::optional<QUrl> feedAddress(const QString& setting);

Q_SIGNALS:
    void checked(const Updates::Found& found);

private:
    // What a finished check found, or why it found nothing.
    static std::expected<Found, QString>
    verdict(const std::expected<HTTPTransport::Response, TransportError>& answer);
    void setCanCheck(bool value);

    std::optional<QUrl> m_feed;
    bool m_canCheck = false;
    HTTPTransport& m_transport;
};
