#include "forge/http_reply.h"

#include <QStringDecoder>

#include <charconv>

namespace HTTPReply {

std::optional<double> headerNumber(const QByteArray& text)
{
    std::string_view rest(text.constData(), size_t(text.size()));
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty() || rest.front() == '+' || rest.front() == '-')
        return std::nullopt;
    std::chars_format format = std::chars_format::general;
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        rest.remove_prefix(2);
        format = std::chars_format::hex;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, format);
    if (error != std::errc() || end != rest.data() + rest.size())
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<QString> bodyText(const QByteArray& body)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

ClientError clientError(const TransportError& error)
{
    switch (error.kind) {
    case TransportError::Kind::offline:
    case TransportError::Kind::refused:
    case TransportError::Kind::closed:
    case TransportError::Kind::timedOut:
        return ClientError::of(ClientError::Kind::offline);
    case TransportError::Kind::certificateRefused:
    case TransportError::Kind::badServerResponse:
    case TransportError::Kind::tooLarge:
    case TransportError::Kind::redirectRefused:
    case TransportError::Kind::failed:
        return ClientError::transport(error);
    }
    return ClientError::transport(error);
}

void send(HTTPTransport& transport, const HTTPTransport::Request& request, const QObject* context,
          std::function<void(std::expected<HTTPTransport::Response, ClientError>)> done)
{
    transport.send(request, context,
                   [done = std::move(done)](std::expected<HTTPTransport::Response, TransportError> answer) {
                       if (!answer)
                           return done(std::unexpected(clientError(answer.error())));
                       done(std::move(*answer));
                   });
}

} // namespace HTTPReply
