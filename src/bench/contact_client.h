#pragma once

#include "bench/contact_error.h"
#include "platform/http_transport.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

class Defaults;

// Sends a message to the people who run Tavrin through the account's web API:
// a JSON POST to "api/contact" under the web API's base address. A sender who
// is not signed in names themselves and a reply address; a signed-in sender's
// request carries the session's bearer token instead.
class ContactClient : public QObject {
    Q_OBJECT

public:
    struct Sender {
        QString name;
        QString email;
    };

    struct Message {
        QString topic;
        QString message;
        // Where in the app the message was written.
        QString path;
        std::optional<Sender> sender;
    };

    using Done = std::function<void(std::expected<void, ContactError>)>;

    static constexpr std::chrono::milliseconds timeout = std::chrono::seconds(60);

    // Sends through `transport`, which must outlive the client.
    ContactClient(QUrl baseAddress, HTTPTransport& transport, QObject* parent = nullptr);

    // The web API's base address from the settings ("accountSiteURL"), or the
    // built-in address when the setting is absent or not an http(s) address.
    static QUrl configuredBase(const Defaults& defaults);

    QUrl baseAddress() const { return m_baseAddress; }
    // "api/contact" appended to the base address's path with one slash.
    QUrl contactAddress() const;

    // Sends the message; `bearerToken` goes with a message without a sender.
    // `done` is called exactly once, on this object's thread, unless the client
    // is destroyed first.
    void send(const Message& message, const std::optional<QString>& bearerToken, Done done);

private:
    QUrl m_baseAddress;
    HTTPTransport& m_transport;
};
