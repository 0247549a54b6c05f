#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <functional>

class QObject;

// One reply of the local agent API: a status and a JSON body. The connection
// closes after it, so the wire form always says so.
struct HTTPResponse {
    int status = 200;
    QByteArray body;
    // Work that gives the reply later, off the interface thread, for a route
    // that reads files: when set, the server runs it on the pool and sends
    // what it gives instead of this reply. It touches nothing of the bench.
    std::function<HTTPResponse()> later;
    // Hands over a reply that is made on the interface thread a piece at a
    // time: when set, the server calls it with the connection and what sends
    // the reply, instead of sending this one. `deliver` is called once at most,
    // on the interface thread, and only while `receiver` lives.
    using Deliver = std::function<void(const HTTPResponse&)>;
    std::function<void(QObject* receiver, Deliver deliver)> awaited;

    // The bytes to send: status line, the three fixed headers, the body.
    QByteArray wireData() const;

    // The builder of every JSON reply: compact, members sorted, "/" written as
    // "\/", null members left out. A value that cannot be written (NaN) gives
    // "{}" with the status unchanged.
    static HTTPResponse json(const QJsonValue& value, int status = 200);

    // The {"error": message} reply every refusal carries.
    static HTTPResponse error(const QString& message, int status);
};
