#pragma once

#include "forge/client_error.h"
#include "platform/http_transport.h"
#include "platform/transport_error.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

// What both forge clients read alike from an HTTP answer, or from its absence.
namespace HTTPReply {

// The whole text as a floating-point number the way the C library reads one
// in the C locale (sign, decimals, exponent, hexadecimal, infinity, NaN);
// blanks or any other character make it none.
std::optional<double> headerNumber(const QByteArray& text);
// The body as text, or none when it is not UTF-8.
std::optional<QString> bodyText(const QByteArray& body);
// A request that got no answer: offline when there was no route or it timed
// out, otherwise the transport's own failure.
ClientError clientError(const TransportError& error);
// Sends through the transport, a request without an answer failing as above.
void send(HTTPTransport& transport, const HTTPTransport::Request& request, const QObject* context,
          std::function<void(std::expected<HTTPTransport::Response, ClientError>)> done);

} // namespace HTTPReply
